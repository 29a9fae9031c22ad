// Pixel checks on a canvas: one character cell against its glyph, and solid rectangles.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vcl/Canvas.h"
#include "vcl/TerminalFont.h"

inline std::string ColorName(TColor c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", c);
    return text;
}

// Whether the cell at (x, y) shows byte ch in the face, foreground on background, pixel for pixel.
inline testing::AssertionResult CellShows(const TCanvas& canvas, int x, int y, TTerminalFace face,
                                          unsigned char ch, TColor foreground, TColor background) {
    for (int py = 0; py < face.CellHeight(); ++py)
        for (int px = 0; px < face.CellWidth(); ++px) {
            TColor expected = PixelOf(face.Pixel(ch, px, py) ? foreground : background);
            TColor actual = canvas.Pixel(x + px, y + py);
            if (actual != expected)
                return testing::AssertionFailure()
                       << "byte " << int(ch) << " at (" << x + px << ", " << y + py
                       << "): " << ColorName(actual) << " instead of " << ColorName(expected);
        }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult RectIs(const TCanvas& canvas, const TRect& r, TColor color) {
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (canvas.Pixel(x, y) != PixelOf(color))
                return testing::AssertionFailure()
                       << "(" << x << ", " << y << ") is " << ColorName(canvas.Pixel(x, y)) << " not "
                       << ColorName(color);
    return testing::AssertionSuccess();
}
