#include "vcl/TerminalFont.h"

#include "TerminalGlyphs.inc"  // kTerminalStrikes, smallest first; written by gen/glyphgen

namespace {

// Cell heights are whole pixels, so "height <= pointSize * 96 / 72" holds exactly when it holds for
// the quotient rounded down: integer division gives the same choice as the real-valued size.
long long PixelHeight(int pointSize) {
    return static_cast<long long>(pointSize) * 96 / 72;
}

// A strike's tallest fitting cell is at its largest fitting scale; among strikes the taller cell wins,
// and an equal height goes to the smaller scale, the strike drawn closer to its design size.
bool Better(const TTerminalFace& a, const TTerminalFace& b) {
    if (a.CellHeight() != b.CellHeight()) return a.CellHeight() > b.CellHeight();
    return a.Scale < b.Scale;
}

}  // namespace

TTerminalFace TerminalFaceForPointSize(int pointSize) {
    const long long pixels = PixelHeight(pointSize);
    TTerminalFace best{&kTerminalStrikes[0], 1};  // also what a size below every strike gets
    for (const TGlyphStrike& strike : kTerminalStrikes) {
        const long long scale = pixels / strike.Height;
        if (scale < 1) continue;
        TTerminalFace face{&strike, static_cast<int>(scale)};
        if (Better(face, best)) best = face;
    }
    return best;
}
