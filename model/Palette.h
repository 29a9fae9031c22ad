// The DOS text screen's colours as 0xRRGGBB values, and the palette indexes the screen gives its parts.
// The window, the HTML export and the terminal output all take their colours from here.
#pragma once

#include <array>
#include <cstdint>

using TRgb = std::uint32_t;  // 0x00RRGGBB

// The DOS colours 1 to 15; entry 0 is unused (black is the window's background, not a palette colour).
constexpr std::array<TRgb, 16> DosPalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

constexpr TRgb BlackBackground = 0x000000;
// The background of the lower-case colour codes.
constexpr TRgb AltBackground = 0x008000;

// Palette indexes of the screen's parts.
namespace ColorRole {
constexpr int PlainText = 7;      // a row's text before any colour code
constexpr int StatusBack = 8;     // the status line's background
constexpr int LinkText = 14;      // a link label, on black
constexpr int SelectedText = 15;  // the selected link's label
constexpr int SelectedBack = 1;   // and its background
constexpr int StatusText = 15;    // the status line's text
}  // namespace ColorRole
