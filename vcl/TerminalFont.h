// The OEM raster font "Terminal": all 256 bytes of code page 852 as fixed-pitch monochrome cells.
// The glyphs come from the Terminus bitmap strikes, embedded at build time.
#pragma once

#include <cstdint>

// One bitmap strike: 256 glyphs of Advance x Height pixels.
struct TGlyphStrike {
    int Height;
    int Advance;
    int BytesPerRow;           // (Advance + 7) / 8, most significant bit is the leftmost pixel
    const std::uint8_t* Bits;  // glyph ch, row y starts at Bits[(ch * Height + y) * BytesPerRow]

    bool Pixel(std::uint8_t ch, int x, int y) const {
        return (Bits[(ch * Height + y) * BytesPerRow + x / 8] >> (7 - x % 8)) & 1;
    }
};

// A strike drawn with every pixel enlarged Scale times.
struct TTerminalFace {
    const TGlyphStrike* Strike;
    int Scale;

    int CellWidth() const { return Strike->Advance * Scale; }
    int CellHeight() const { return Strike->Height * Scale; }
    bool Pixel(std::uint8_t ch, int x, int y) const { return Strike->Pixel(ch, x / Scale, y / Scale); }
};

// The face used for a point size: the largest cell whose height fits pointSize * 96 / 72 pixels,
// built from a strike times an integer scale; the smallest strike below that.
TTerminalFace TerminalFaceForPointSize(int pointSize);
