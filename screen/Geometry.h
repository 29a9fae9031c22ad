// The text screen's fixed data and measures: ruler, status text, margins and window size.
#pragma once

#include <array>
#include <string_view>

#include "model/Markup.h"
#include "model/Palette.h"
#include "vcl/Canvas.h"
#include "vcl/Graphics.h"

static_assert(RGB(0, 0, 128) == DosPalette[1], "palette entries are window colours as they stand");

constexpr int Margin = 12;  // left and top margin of the text grid, in pixels

constexpr std::string_view RulerText =
    "01234567890123456789012345678901234567890123456789012345678901234567890123456789";
constexpr std::string_view Spaces80 =
    "                                                                                ";
// The status line in code page 852 (0x82 is "é", 0xA0 is "á").
constexpr std::string_view StatusText =
    "ALT+X-Kil\x82p\x82s  +/- Font m\x82ret  Ctrl +/- Sorok sz\xA0ma          Folianta by Tamrisk";

static_assert(RulerText.size() == Columns && Spaces80.size() == Columns && StatusText.size() == Columns);

// The outer window size for the canvas's current font and a number of text rows.
inline TPoint WindowSizeFor(const TCanvas& canvas, int rowCount) {
    int height = canvas.TextHeight(RulerText);
    return {canvas.TextWidth(RulerText) + 24, height * rowCount + height + 47};
}

// The text area that a page load clears.
inline TRect TextAreaRect(const TCanvas& canvas, int rowCount) {
    return {10, 10, canvas.TextWidth(RulerText) + 14, canvas.TextHeight(RulerText) * rowCount + 14};
}
