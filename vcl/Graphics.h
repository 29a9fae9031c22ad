// Plain drawing types of the windowing layer: colours, points, rectangles, fonts, brushes.
#pragma once

#include <cstdint>
#include <string>

#include "model/Palette.h"

// A colour as model/Palette.h lays it out: the pixel 0x00RRGGBB, the layout of the window surface's
// pixels, and a palette colour's index in the byte above, which a backend of cells reads
// (PaletteIndexOf) and the surface leaves out (PixelOf).
using TColor = TRgb;

// A colour outside the palette.
constexpr TColor RGB(int r, int g, int b) {
    return (static_cast<TColor>(r) << 16) | (static_cast<TColor>(g) << 8) | static_cast<TColor>(b);
}

constexpr TColor clBlack = DosPalette[0];
constexpr TColor clWhite = DosPalette[15];
constexpr TColor clGreen = DosPalette[2];

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Covers the pixels Left..Right-1 and Top..Bottom-1.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

struct TFont {
    std::string Name;
    int Size = 0;  // points
    TFontStyles Style = 0;
    TColor Color = clBlack;
};

struct TBrush {
    TColor Color = clWhite;
};
