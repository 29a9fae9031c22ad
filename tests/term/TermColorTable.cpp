// The colours the terminal backend writes for each entry of the DOS palette, for the tests that compare a
// terminal's cells with the palette: a line per entry, "RRGGBB", then the sequence that sets it as text
// colour and background for a 16-colour terminal and for a 24-bit one, separated by tabs.
#include <cstdio>
#include <string>

#include "model/Palette.h"
#include "vcl/TermColors.h"

int main() {
    for (TColor color : DosPalette) {
        std::string ansi16, direct;
        AppendColors(ansi16, TColorDepth::Ansi16, &color, &color);
        AppendColors(direct, TColorDepth::Direct, &color, &color);
        if (std::printf("%06X\t%s\t%s\n", PixelOf(color), ansi16.c_str(), direct.c_str()) < 0) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
