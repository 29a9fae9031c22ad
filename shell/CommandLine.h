// The reader's command line, read into plain data: what to do, and with which document. Printing and
// the exit status are the program entry's.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class TCommandAction { Read, Help, Version, UsageError };

struct TCommandLine {
    TCommandAction Action = TCommandAction::Read;
    // The DOCUMENT or FOLDER operand as given; none means "text.dta" of the current directory.
    std::optional<std::string> Document;
    // The reader asked for in the terminal rather than in a window.
    bool Terminal = false;
    // For a usage error: what was wrong, in a few words.
    std::string Error;
};

// Reads the arguments after the program name. Options and the operand may come in any order; "--" ends
// the options. --help and --version answer at once, whatever follows them.
TCommandLine ParseCommandLine(std::span<const std::string_view> arguments);
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// The text --help prints, and the line --version prints.
extern const std::string_view HelpText;
extern const std::string_view VersionText;

// The hint that follows a usage error's message.
extern const std::string_view UsageHint;
