/*
 * Formats one-line messages; a caller asks ColorAllowed about its descriptor and passes the answer
 * to Report, which does not check the stream itself.
 */
#include "tools/Diagnostics.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace {

struct TSeverityLook {
    std::string_view Word;
    std::string_view Color;  // SGR sequence of the word, as compilers colour it
};

// Indexed by the severity's number, so the rows must keep the order of TSeverity.
constexpr TSeverityLook SeverityLooks[] = {
    {"error", "\x1B[1;31m"},
    {"warning", "\x1B[1;35m"},
    {"note", "\x1B[1;36m"},
};

constexpr std::string_view ResetColor = "\x1B[0m";

}  // namespace

bool ColorAllowed(int fd) {
    const char* noColor = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as unset.
    return ::isatty(fd) && (noColor == nullptr || *noColor == '\0');
}

void Report(std::ostream& out, bool color, const TPosition& at, TSeverity severity, std::string_view text) {
    const TSeverityLook& look = SeverityLooks[static_cast<int>(severity)];
    out << at.Path << ':';
    if (at.Line > 0) out << at.Line << ':';
    if (at.Line > 0 && at.Column > 0) out << at.Column << ':';
    out << ' ';
    if (color) out << look.Color;
    out << look.Word << ':';
    if (color) out << ResetColor;
    out << ' ' << text << '\n';
}

void ReportFailure(std::string_view text) {
    std::cerr << "folianta-tool: " << text << '\n';
}
