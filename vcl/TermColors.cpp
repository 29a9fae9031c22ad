#include "vcl/TermColors.h"

#include <string_view>

#include "model/Palette.h"

TColorDepth ColorDepthAnnounced(const char* colorTerm) {
    std::string_view announced = colorTerm ? colorTerm : "";
    return announced == "truecolor" || announced == "24bit" ? TColorDepth::Direct : TColorDepth::Ansi16;
}

// Every colour the screen draws in is a palette entry or black, so the colour itself is looked up.
// Once cell colours carry their palette index this lookup goes: the index is read, not searched.
int DosIndexOf(TColor color) {
    int nearest = 0;
    long best = -1;
    for (int index = 0; index < static_cast<int>(DosPalette.size()); ++index) {
        auto channel = [&](int shift) {
            long d = static_cast<long>((color >> shift) & 255) - ((DosPalette[index] >> shift) & 255);
            return d * d;
        };
        long distance = channel(16) + channel(8) + channel(0);
        if (best < 0 || distance < best) nearest = index, best = distance;
    }
    return nearest;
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
    int ansi = AnsiOfDos[DosIndexOf(color)];
    AppendParameter(out, ansi < 8 ? base + ansi : base + 60 + ansi - 8);
}

void AppendDirect(std::string& out, TColor color, int selector) {
    AppendParameter(out, selector);
    AppendParameter(out, 2);
    AppendParameter(out, (color >> 16) & 255);
    AppendParameter(out, (color >> 8) & 255);
    AppendParameter(out, color & 255);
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
