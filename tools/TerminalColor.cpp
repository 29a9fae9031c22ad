/*
 * Decides whether output is coloured and builds the escape sequence for a cell's colours.
 */
#include "tools/TerminalColor.h"

#include "model/Palette.h"
#include "tools/Diagnostics.h"

void AddColorOption(CLI::App& command, std::string& when) {
    when = "auto";
    command.add_option("--color", when, "colour: auto (on a terminal without NO_COLOR), always or never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
}

bool UseColor(const std::string& when, int fd) {
    return when == "always" || (when == "auto" && ColorAllowed(fd));
}

std::string CellColorSequence(const TCellColors& colors) {
    // The leading 0 clears earlier attributes, so each sequence stands alone whatever was set
    // before it.
    return "\x1B[0;" + std::to_string(AnsiSgrOf(colors.Text, false)) + ";" +
           std::to_string(AnsiSgrOf(colors.Back, true)) + "m";
}
