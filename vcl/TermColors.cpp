#include "vcl/TermColors.h"

#include <cassert>
#include <string_view>

#include "model/Palette.h"

TColorDepth ColorDepthAnnounced(const char* colorTerm) {
    std::string_view announced = colorTerm ? colorTerm : "";
    return announced == "truecolor" || announced == "24bit" ? TColorDepth::Direct : TColorDepth::Ansi16;
}

namespace {

// The ANSI colour of each DOS colour: the two orders differ (DOS 1 is blue, ANSI 1 is red).
constexpr int AnsiOfDos[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

void AppendParameter(std::string& out, int value) {
    if (out.back() != '[') out += ';';
    out += std::to_string(value);
}

// 30-37 and 90-97 for the text, 40-47 and 100-107 for the background.
void AppendAnsi(std::string& out, TColor color, int base) {
    int dos = PaletteIndexOf(color);
    assert(dos >= 0);
    int ansi = AnsiOfDos[dos];
    AppendParameter(out, ansi < 8 ? base + ansi : base + 60 + ansi - 8);
}

void AppendDirect(std::string& out, TColor color, int selector) {
    AppendParameter(out, selector);
    AppendParameter(out, 2);
    TRgb pixel = PixelOf(color);
    AppendParameter(out, (pixel >> 16) & 255);
    AppendParameter(out, (pixel >> 8) & 255);
    AppendParameter(out, pixel & 255);
}

}  // namespace

void AppendColors(std::string& out, TColorDepth depth, const TColor* text, const TColor* back) {
    if (!text && !back) return;
    out += "\x1b[";
    if (depth == TColorDepth::Direct) {
        if (text) AppendDirect(out, *text, 38);
        if (back) AppendDirect(out, *back, 48);
    } else {
        if (text) AppendAnsi(out, *text, 30);
        if (back) AppendAnsi(out, *back, 40);
    }
    out += 'm';
}
