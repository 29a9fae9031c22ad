/*
 * Builds the SGR sequences that set colours, appending them to the caller's string as one sequence
 * per call.
 */
#include "vcl/TermColors.h"

#include <string_view>

#include "model/Palette.h"

TColorDepth ColorDepthAnnounced(const char* colorTerm) {
    // COLORTERM may be unset, and a string_view cannot be built from null.
    std::string_view announced = colorTerm ? colorTerm : "";
    return announced == "truecolor" || announced == "24bit" ? TColorDepth::Direct : TColorDepth::Ansi16;
}

namespace {

void AppendParameter(std::string& out, int value) {
    // Only the first parameter follows the "[" directly, so out must already hold the sequence's
    // opening.
    if (out.back() != '[') out += ';';
    out += std::to_string(value);
}

// Selector 38 with pixel 0xAA5500 appends 38;2;170;85;0.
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
    // With no parameters the sequence would be ESC [ m, which resets all attributes.
    if (!text && !back) return;
    out += "\x1b[";
    if (depth == TColorDepth::Direct) {
        if (text) AppendDirect(out, *text, 38);
        if (back) AppendDirect(out, *back, 48);
    } else {
        if (text) AppendParameter(out, AnsiSgrOf(*text, false));
        if (back) AppendParameter(out, AnsiSgrOf(*back, true));
    }
    out += 'm';
}
