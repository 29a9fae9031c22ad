// Messages of the companion tool on stderr, in the form compilers use so that editors can jump to them:
// "PATH:LINE:COLUMN: error|warning: text". Severity words are coloured only on a terminal, and never when
// NO_COLOR is set.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

enum class TSeverity { Error, Warning, Note };

struct TPosition {
    std::string_view Path;
    std::size_t Line = 0;    // from 1; 0 names the whole file
    std::size_t Column = 0;  // from 1; 0 names the whole line
};

// Whether output to the stream's file descriptor may carry colour: a terminal, and NO_COLOR unset.
bool ColorAllowed(int fd);

void Report(std::ostream& out, bool color, const TPosition& at, TSeverity severity, std::string_view text);

// A message about the tool's own run: "folianta-tool: text".
void ReportFailure(std::string_view text);
