#include "tools/TerminalColor.h"

#include <array>
#include <cassert>

#include "model/Palette.h"
#include "tools/Diagnostics.h"

namespace {

// The ANSI colour (0 to 7 normal, 8 to 15 bright) of each DOS palette index: the two orders differ in
// where they put blue and red.
constexpr std::array<int, 16> AnsiColorOf = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

int AnsiColor(TRgb color) {
    int index = PaletteIndexOf(color);
    assert(index >= 0);
    return AnsiColorOf[static_cast<std::size_t>(index)];
}

// Text colours 30-37 and 90-97, backgrounds 40-47 and 100-107.
int SgrCode(int ansi, bool background) {
    return (ansi < 8 ? 30 + ansi : 90 + ansi - 8) + (background ? 10 : 0);
}

}  // namespace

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
    return "\x1B[0;" + std::to_string(SgrCode(AnsiColor(colors.Text), false)) + ";" +
           std::to_string(SgrCode(AnsiColor(colors.Back), true)) + "m";
}
