// Colour on a terminal: the "--color" option of the commands that print, and the ANSI sequences of the
// DOS palette's sixteen colours.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

#include "model/RowColors.h"

// Adds "--color=WHEN": auto (the default: on a terminal, and not when NO_COLOR is set), always or never.
void AddColorOption(CLI::App& command, std::string& when);

// Whether output to the file descriptor carries colour; "always" overrides NO_COLOR, as a command-line
// choice overrides the environment.
bool UseColor(const std::string& when, int fd);

// The SGR sequence that sets a cell's text and background colours, each a colour of the DOS palette.
std::string CellColorSequence(const TCellColors& colors);

inline constexpr std::string_view ResetSequence = "\x1B[0m";
// A match in a line of search results, as grep shows it.
inline constexpr std::string_view MatchSequence = "\x1B[1;31m";
