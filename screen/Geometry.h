// The text screen's fixed data and measures: ruler, status text, margins, window size and the rectangles
// every drawer fills or copies. A pixel number of the screen's layout stands here and nowhere else.
#pragma once

#include <array>
#include <string_view>

#include "model/Markup.h"
#include "model/Palette.h"
#include "vcl/Canvas.h"
#include "vcl/Graphics.h"

static_assert(RGB(0, 0, 128) == PixelOf(DosPalette[1]), "palette entries are window colours as they stand");

constexpr int Margin = 12;  // left and top margin of the text grid, in pixels
// Row backgrounds and the cleared text area reach this far beyond the grid on the left and the right.
constexpr int TextAreaOverhang = 2;
// The outer window is the grid and the status row plus these pixels: the margins, the frame and the
// title bar.
constexpr int WindowExtraWidth = 24;
constexpr int WindowExtraHeight = 47;
// The status band stands this far inside the window's outer size (measured from the outer size, though
// drawn on the client area).
constexpr int StatusBandInset = 9;

constexpr std::string_view RulerText =
    "01234567890123456789012345678901234567890123456789012345678901234567890123456789";
// The status line in code page 852 (0x82 is "é", 0xA0 is "á").
constexpr std::string_view StatusText =
    "ALT+X-Kil\x82p\x82s  +/- Font m\x82ret  Ctrl +/- Sorok sz\xA0ma          Folianta by Tamrisk";

static_assert(RulerText.size() == Columns && StatusText.size() == Columns);

// The screen's rows beyond the text rows: the status line under them.
constexpr int StatusRows = 1;

// Where a grid column and a screen row begin.
constexpr int ColumnX(int column, int charWidth) {
    return column * charWidth + Margin;
}
constexpr int RowY(int row, int lineHeight) {
    return row * lineHeight + Margin;
}

// The outer window size for the canvas's current font and a number of text rows.
inline TPoint WindowSizeFor(const TCanvas& canvas, int rowCount) {
    int height = canvas.TextHeight(RulerText);
    return {canvas.TextWidth(RulerText) + WindowExtraWidth, height * rowCount + height + WindowExtraHeight};
}

// The left and right edges of the text area: the 80 columns and the overhang on both sides.
constexpr int TextAreaLeft = Margin - TextAreaOverhang;
inline int TextAreaRight(const TCanvas& canvas) {
    return canvas.TextWidth(RulerText) + Margin + TextAreaOverhang;
}

// The text area that a page load clears.
inline TRect TextAreaRect(const TCanvas& canvas, int rowCount) {
    int bottom = canvas.TextHeight(RulerText) * rowCount + Margin + TextAreaOverhang;
    return {TextAreaLeft, Margin - TextAreaOverhang, TextAreaRight(canvas), bottom};
}

// The background of one screen row, which DrawRow fills before it draws the row's characters.
inline TRect RowRect(const TCanvas& canvas, int row, int lineHeight) {
    return {TextAreaLeft, RowY(row, lineHeight), TextAreaRight(canvas), RowY(row + 1, lineHeight)};
}

// The rows first to end - 1 as a line scroll moves them: one pixel row short at the bottom, so the
// last pixel row of the row above a scroll's gap keeps what it showed.
inline TRect ScrolledRowsRect(const TCanvas& canvas, int first, int end, int lineHeight) {
    return {TextAreaLeft, RowY(first, lineHeight), TextAreaRight(canvas), RowY(end, lineHeight) - 1};
}

// The status text stands under the last row, one pixel left of column 0.
constexpr TPoint StatusTextOrigin(int rowCount, int lineHeight) {
    return {Margin - 1, RowY(rowCount, lineHeight)};
}

// The grey status band, from the window's outer width and height.
constexpr TRect StatusBandRect(int width, int height, int lineHeight) {
    return {StatusBandInset, height - StatusBandInset - lineHeight, width - StatusBandInset,
            height - StatusBandInset};
}

// The one-pixel strips along the window's outer edges, in the order they are painted.
constexpr std::array<TRect, 4> EdgeStrips(int width, int height) {
    return {
        {{0, 0, 1, height}, {0, 0, width, 1}, {width - 1, 0, width, height}, {0, height - 1, width, height}}};
}
