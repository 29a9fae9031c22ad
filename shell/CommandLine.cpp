/*
 * Turns the program's arguments into a TCommandLine and holds the texts that answer them. The
 * parser reads the arguments once from left to right, gathering the document and the terminal
 * choice. The first help or version option, or the first error, ends it with a fresh result that
 * drops what was gathered.
 */
#include "shell/CommandLine.h"

#include <vector>

#ifndef FOLIANTA_VERSION
#error "FOLIANTA_VERSION is defined by the build"
#endif

const std::string_view HelpText =
    "Usage: folianta [OPTION]... [DOCUMENT | FOLDER]\n"
    "Reads a hypertext document on a DOS-style text screen.\n"
    "\n"
    "With a FOLDER, reads the document text.dta in it; with a DOCUMENT, that file;\n"
    "with neither, text.dta of the current directory.\n"
    "\n"
    "  --terminal   read in this terminal instead of a window\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Keys: arrows select links and scroll, Enter follows a link, Esc goes back,\n"
    "F1 shows the help page, Alt+X ends. See folianta(1); the document format is\n"
    "in folianta(5).\n";

// Adjacent literals are joined at compile time, so FOLIANTA_VERSION must expand to a quoted
// string.
const std::string_view VersionText = "folianta " FOLIANTA_VERSION "\n";

const std::string_view UsageHint = "Try 'folianta --help' for more information.\n";

namespace {

TCommandLine Answer(TCommandAction action, std::string error = "") {
    TCommandLine line;
    line.Action = action;
    line.Error = std::move(error);
    return line;
}

TCommandLine UsageError(std::string what) {
    return Answer(TCommandAction::UsageError, std::move(what));
}

// An option and its value, when given as "--name=value".
struct TOption {
    std::string_view Name;
    std::optional<std::string_view> Value;
};

// Only a long option is split: "--help=x" gives "--help" and "x", and "--terminal=" gives an empty
// value, which still counts as one. "-h=x" stays whole, so the parser finds it unknown.
TOption SplitOption(std::string_view argument) {
    std::size_t equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string_view::npos) return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

}  // namespace

TCommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
    TCommandLine line;
    bool options = true;
    for (std::string_view argument : arguments) {
        // A lone "-" is an operand, and so is each argument after "--", even a second "--" or
        // "--help".
        bool isOption = options && argument.size() > 1 && argument.starts_with('-');
        if (isOption && argument == "--") {
            options = false;
            continue;
        }
        if (isOption) {
            auto [name, value] = SplitOption(argument);
            // The name is checked before the value, so "--foo=1" is reported as the unknown option
            // '--foo'.
            bool known = name == "--help" || name == "-h" || name == "--version" || name == "--terminal";
            if (!known) return UsageError("unknown option '" + std::string(name) + "'");
            if (value) return UsageError("option '" + std::string(name) + "' takes no value");
            if (name == "--help" || name == "-h") return Answer(TCommandAction::Help);
            if (name == "--version") return Answer(TCommandAction::Version);
            line.Terminal = true;
            continue;
        }
        // Order decides between an answer and an error: "a --help" gives Help, but "a b --help"
        // stops at b.
        if (line.Document)
            return UsageError("more than one document: '" + *line.Document + "' and '" +
                              std::string(argument) + "'");
        if (argument.empty()) return UsageError("the document's name is empty");
        line.Document = std::string(argument);
    }
    return line;
}

// The first entry, the program name, is skipped; with argc 0 the range is empty. The views point
// into argv, while the document's name is copied into the result.
TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return ParseCommandLine(arguments);
}
