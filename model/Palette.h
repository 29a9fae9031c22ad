// The DOS text screen's colours, each with its palette index, and the palette indexes the screen gives its
// parts. The window, the HTML export and the terminal output all take their colours from here.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A colour: its pixel 0x00RRGGBB in the low three bytes and, for a colour of the palette, its index in
// the byte above (0x10 + index; 0 for a colour outside the palette). The index goes wherever the colour
// goes (a cell's colours, the canvas's font and brush), so that whoever writes cells rather than pixels
// (the HTML export, the terminal output) reads it with PaletteIndexOf instead of matching red, green and
// blue; the window's surface keeps only PixelOf.
using TRgb = std::uint32_t;

constexpr TRgb PaletteColor(int index, TRgb pixel) {
    return (0x10u | static_cast<TRgb>(index)) << 24 | pixel;
}
// The palette index of a colour, 0 to 15, or -1 for a colour outside the palette.
constexpr int PaletteIndexOf(TRgb color) {
    return color >> 28 == 1 ? static_cast<int>(color >> 24 & 0x0F) : -1;
}
// The colour as the surface's pixel: red, green and blue.
constexpr TRgb PixelOf(TRgb color) {
    return color & 0x00FFFFFF;
}

// The DOS colours 1 to 15; entry 0 is black, the window's background, which no colour code chooses.
constexpr std::array<TRgb, 16> DosPalette = [] {
    constexpr std::array<TRgb, 16> pixels = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    std::array<TRgb, 16> colors{};
    for (int i = 0; i < 16; ++i) colors[i] = PaletteColor(i, pixels[i]);
    return colors;
}();

// A palette colour as a terminal's SGR parameter of the 16 ANSI colours: 30-37 and 90-97 for the text,
// 40-47 and 100-107 for the background. The ANSI order differs from the DOS one in where it puts blue
// and red (DOS 1 is blue, ANSI 1 is red).
constexpr int AnsiSgrOf(TRgb color, bool background) {
    constexpr std::array<int, 16> ansiOfDos = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    assert(PaletteIndexOf(color) >= 0);
    int ansi = ansiOfDos[static_cast<std::size_t>(PaletteIndexOf(color))];
    return (ansi < 8 ? 30 + ansi : 90 + ansi - 8) + (background ? 10 : 0);
}

// The colours' names by palette index, as DOS names its sixteen colours.
inline constexpr std::array<std::string_view, 16> PaletteColorNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};

constexpr TRgb BlackBackground = DosPalette[0];
// The background of the lower-case colour codes: the palette's green.
constexpr TRgb AltBackground = DosPalette[2];

// Palette indexes of the screen's parts.
namespace ColorRole {
constexpr int PlainText = 7;      // a row's text before any colour code
constexpr int StatusBack = 8;     // the status line's background
constexpr int LinkText = 14;      // a link label, on black
constexpr int SelectedText = 15;  // the selected link's label
constexpr int SelectedBack = 1;   // and its background
constexpr int StatusText = 15;    // the status line's text
}  // namespace ColorRole
