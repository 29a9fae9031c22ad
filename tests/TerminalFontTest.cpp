/*
 * Checks the code page 852 table against iconv, the choice of strike and scale for a point size,
 * and the glyph bitmaps themselves. The glyph tests keep no list of strikes: they gather the
 * distinct ones by asking for point sizes 1 to 80, so they depend on the face choice tested before
 * them. The helpers read glyphs through Pixel and reduce them to ink counts, full lines, bounding
 * boxes and densest lines. The tests then state properties that must hold at each size, instead of
 * comparing with stored pictures.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "store/CodePage852.h"
#include "vcl/TerminalFont.h"

namespace {

// What glibc's iconv makes of one CP852 byte, or 0 when it fails.
char32_t IconvCp852(unsigned char byte) {
    // With the byte order in the name, iconv writes no byte order mark, so the four bytes of out
    // are enough for the one character.
    iconv_t cd = iconv_open("UTF-32LE", "CP852");
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = 4;
    std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Output space left over means that no whole character was written, which counts as a failure
    // too.
    if (done == static_cast<std::size_t>(-1) || outLeft != 0) return 0;
    // Lowest byte first: 0x80 gives C7 00 00 00, which is U+00C7. The cast keeps the top byte from
    // being shifted into the sign bit of an int.
    return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

TEST(CodePage852, PrintableBytesMatchIconv) {
    for (int byte = 32; byte < 256; ++byte) {
        // iconv maps 127 and the bytes below 32 to control characters, while the table holds
        // visible symbols for 1 to 31 and 127, so the two cannot agree there. The next test covers
        // those.
        if (byte == 127) continue;
        EXPECT_EQ(kCodePage852[byte], IconvCp852(byte)) << "byte " << byte;
    }
}

TEST(CodePage852, ControlBytesShowAsDistinctSymbols) {
    std::set<char32_t> seen;
    for (int byte : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                     17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 127}) {
        // U+00A0 is the first code point past ASCII and the second block of control characters, so
        // this bound rules out both.
        EXPECT_GE(kCodePage852[byte], 0xA0u) << "byte " << byte;
        seen.insert(kCodePage852[byte]);
    }
    EXPECT_EQ(seen.size(), 32u);
}

// The cell sizes are in pixels after scaling: at 27 pt the 18 pixel high, 10 wide strike at scale
// 2 is expected as 20 wide and 36 high.
struct FaceCase {
    int PointSize;
    int CellWidth;
    int CellHeight;
    int Scale;
};

// The height limit is PointSize * 96 / 72 pixels: 11 pt gives 14.67, which admits a 14 pixel cell
// but not 16. The remarks name a strike height first, as Name does, while the fields put the width
// first. Where several strikes reach the same height, the tallest one with the smallest scale is
// expected.
constexpr FaceCase kFaceCases[] = {
    {1, 6, 12, 1},    // below every strike: the smallest one
    {8, 6, 12, 1},    // 10.67 px
    {9, 6, 12, 1},    // 12 px exactly
    {11, 8, 14, 1},   // 14.67 px
    {12, 8, 16, 1},   // 16 px
    {14, 10, 18, 1},  // 18.67 px
    {15, 10, 20, 1},  // 20 px
    {17, 11, 22, 1},  // 22.67 px
    {18, 12, 24, 1},  // 24 px: 12x6 doubled ties with 24x12, the unscaled strike wins
    {21, 14, 28, 1},  // 28 px
    {24, 16, 32, 1},  // 32 px: 16x8 doubled ties too
    {27, 20, 36, 2},  // 36 px: 18x10 doubled
    {30, 20, 40, 2},  // 40 px: 20x10 doubled
    {36, 24, 48, 2},  // 48 px: 12x6 x4, 16x8 x3 and 24x12 x2 tie
    {54, 36, 72, 3},  // 72 px: 24x12 x3 ties with 18x10 x4
    {72, 48, 96, 3},  // 96 px: 32x16 x3
};

TEST(TerminalFace, PointSizeChoosesTallestFittingCell) {
    for (const FaceCase& c : kFaceCases) {
        TTerminalFace face = TerminalFaceForPointSize(c.PointSize);
        EXPECT_EQ(face.CellWidth(), c.CellWidth) << c.PointSize << " pt";
        EXPECT_EQ(face.CellHeight(), c.CellHeight) << c.PointSize << " pt";
        EXPECT_EQ(face.Scale, c.Scale) << c.PointSize << " pt";
    }
}

TEST(TerminalFace, NonPositiveSizeFallsBackToSmallestStrike) {
    // No cell fits a limit of zero or less, yet the face must still be drawable, with a scale of 1
    // and not 0.
    for (int pointSize : {0, -5}) {
        TTerminalFace face = TerminalFaceForPointSize(pointSize);
        EXPECT_EQ(face.CellHeight(), 12);
        EXPECT_EQ(face.Scale, 1);
    }
}

TEST(TerminalFace, CellNeverShrinksAsPointSizeGrows) {
    int previous = 0;
    for (int pointSize = 1; pointSize <= 80; ++pointSize) {
        TTerminalFace face = TerminalFaceForPointSize(pointSize);
        EXPECT_GE(face.CellHeight(), previous) << pointSize << " pt";
        // Integer division drops the fraction of the limit, which changes nothing as cell heights
        // are whole. Below 9 pt the limit is under 12 (8 pt gives 10), and there the smallest
        // strike may exceed it.
        EXPECT_LE(face.CellHeight(), std::max(12, pointSize * 96 / 72)) << pointSize << " pt";
        previous = face.CellHeight();
    }
}

// Every strike the font offers, reached through the point sizes that show it unscaled.
std::vector<const TGlyphStrike*> AllStrikes() {
    // Strikes are told apart by address, so a strike must be the same object each time it is
    // chosen. The pointers are kept after their temporary faces are gone, so they must not point
    // into the face.
    std::vector<const TGlyphStrike*> strikes;
    for (int pointSize = 1; pointSize <= 80; ++pointSize) {
        const TGlyphStrike* strike = TerminalFaceForPointSize(pointSize).Strike;
        if (std::find(strikes.begin(), strikes.end(), strike) == strikes.end()) strikes.push_back(strike);
    }
    return strikes;
}

std::string Name(const TGlyphStrike& s) {
    return std::to_string(s.Height) + "x" + std::to_string(s.Advance);
}

// Row by row, without the padding bits beyond Advance, so two glyphs of one strike are equal
// exactly when their pictures are.
std::vector<bool> Glyph(const TGlyphStrike& s, std::uint8_t ch) {
    std::vector<bool> pixels;
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Advance; ++x) pixels.push_back(s.Pixel(ch, x, y));
    return pixels;
}

int Ink(const TGlyphStrike& s, std::uint8_t ch) {
    auto pixels = Glyph(s, ch);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), true));
}

bool FullRow(const TGlyphStrike& s, std::uint8_t ch, int y) {
    for (int x = 0; x < s.Advance; ++x)
        if (!s.Pixel(ch, x, y)) return false;
    return true;
}

bool FullColumn(const TGlyphStrike& s, std::uint8_t ch, int x) {
    for (int y = 0; y < s.Height; ++y)
        if (!s.Pixel(ch, x, y)) return false;
    return true;
}

bool AnyFullRow(const TGlyphStrike& s, std::uint8_t ch) {
    for (int y = 0; y < s.Height; ++y)
        if (FullRow(s, ch, y)) return true;
    return false;
}

bool AnyFullColumn(const TGlyphStrike& s, std::uint8_t ch) {
    for (int x = 0; x < s.Advance; ++x)
        if (FullColumn(s, ch, x)) return true;
    return false;
}

// The smallest rectangle holding all ink (Right and Bottom inclusive); Bottom is -1 for a blank glyph.
struct InkBox {
    // The starting values lie outside any cell, so the first ink pixel replaces all four. A blank
    // glyph keeps them and thus fails the edge checks on shades instead of passing them.
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
};

InkBox BoxOf(const TGlyphStrike& s, std::uint8_t ch) {
    InkBox box;
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Advance; ++x) {
            if (!s.Pixel(ch, x, y)) continue;
            box.Left = std::min(box.Left, x);
            box.Top = std::min(box.Top, y);
            box.Right = std::max(box.Right, x);
            box.Bottom = std::max(box.Bottom, y);
        }
    return box;
}

// The strict comparison keeps the leftmost of equally dense columns, so a stem two pixels thick is
// found at its left side. A blank glyph gives 0. DensestRow likewise keeps the topmost row.
int DensestColumn(const TGlyphStrike& s, std::uint8_t ch) {
    int best = 0, bestInk = -1;
    for (int x = 0; x < s.Advance; ++x) {
        int ink = 0;
        for (int y = 0; y < s.Height; ++y) ink += s.Pixel(ch, x, y);
        if (ink > bestInk) best = x, bestInk = ink;
    }
    return best;
}

int DensestRow(const TGlyphStrike& s, std::uint8_t ch) {
    int best = 0, bestInk = -1;
    for (int y = 0; y < s.Height; ++y) {
        int ink = 0;
        for (int x = 0; x < s.Advance; ++x) ink += s.Pixel(ch, x, y);
        if (ink > bestInk) best = y, bestInk = ink;
    }
    return best;
}

TEST(TerminalGlyphs, AllNineStrikesAreReachable) {
    auto strikes = AllStrikes();
    ASSERT_EQ(strikes.size(), 9u);
    // Rows are padded to whole bytes: an advance of 11 takes (11 + 7) / 8 = 2 bytes.
    for (const TGlyphStrike* s : strikes) EXPECT_EQ(s->BytesPerRow, (s->Advance + 7) / 8) << Name(*s);
}

TEST(TerminalGlyphs, BlanksAreBlankAndLettersDiffer) {
    for (const TGlyphStrike* s : AllStrikes()) {
        // Byte 255 is the no-break space in this code page.
        for (int blank : {0, 32, 255}) EXPECT_EQ(Ink(*s, blank), 0) << Name(*s) << " byte " << blank;
        EXPECT_GT(Ink(*s, '0'), 0) << Name(*s);
        EXPECT_GT(Ink(*s, 'A'), 0) << Name(*s);
        EXPECT_NE(Glyph(*s, '0'), Glyph(*s, 'A')) << Name(*s);
    }
}

// Frames and shading join only if these glyphs run to the cell edges.
struct EdgeCase {
    std::uint8_t Byte;
    bool FullRow;
    bool FullColumn;
};

// False means not checked, not that such a line must be absent: ┬ promises only its bar, since its
// stem starts in the middle of the cell.
constexpr EdgeCase kEdgeCases[] = {
    {196, true, false},  // ─
    {205, true, false},  // ═
    {179, false, true},  // │
    {186, false, true},  // ║
    {197, true, true},   // ┼
    {194, true, false},  // ┬
    {180, false, true},  // ┤
};

TEST(TerminalGlyphs, BoxDrawingReachesCellEdges) {
    for (const TGlyphStrike* s : AllStrikes())
        for (const EdgeCase& c : kEdgeCases) {
            // Any row will do, because the height of the line within the cell may differ between
            // strikes.
            EXPECT_TRUE(!c.FullRow || AnyFullRow(*s, c.Byte)) << Name(*s) << " byte " << int(c.Byte);
            EXPECT_TRUE(!c.FullColumn || AnyFullColumn(*s, c.Byte)) << Name(*s) << " byte " << int(c.Byte);
        }
}

TEST(TerminalGlyphs, BlocksAndShadesCoverTheirCells) {
    for (const TGlyphStrike* s : AllStrikes()) {
        EXPECT_EQ(Ink(*s, 219), s->Height * s->Advance) << Name(*s) << " full block";
        // The upper and lower half blocks (223, 220) split the cell between them.
        EXPECT_TRUE(FullRow(*s, 223, 0)) << Name(*s);
        EXPECT_TRUE(FullRow(*s, 220, s->Height - 1)) << Name(*s);
        // The sum is checked and not two equal halves, so the dividing line need not lie exactly
        // in the middle.
        EXPECT_EQ(Ink(*s, 223) + Ink(*s, 220), s->Height * s->Advance) << Name(*s);
        // A shade's dot pattern runs to within a pixel of every edge, so shaded areas tile.
        for (int shade : {176, 177, 178}) {
            InkBox box = BoxOf(*s, shade);
            EXPECT_LE(box.Left, 1) << Name(*s) << " shade " << shade;
            EXPECT_LE(box.Top, 1) << Name(*s) << " shade " << shade;
            EXPECT_GE(box.Right, s->Advance - 2) << Name(*s) << " shade " << shade;
            EXPECT_GE(box.Bottom, s->Height - 2) << Name(*s) << " shade " << shade;
        }
    }
}

TEST(TerminalGlyphs, LettersShareABaselineAndDescendersGoBelowIt) {
    for (const TGlyphStrike* s : AllStrikes()) {
        const int baseline = BoxOf(*s, 'A').Bottom;
        // Rows count downwards, so at least one row must remain under the baseline.
        EXPECT_LT(baseline, s->Height - 1) << Name(*s) << " leaves no room for descenders";
        for (std::uint8_t ch : {'H', 'x', '0', 'm'})
            EXPECT_EQ(BoxOf(*s, ch).Bottom, baseline) << Name(*s) << " " << ch;
        for (std::uint8_t ch : {'g', 'p', 'y'})
            EXPECT_GT(BoxOf(*s, ch).Bottom, baseline) << Name(*s) << " " << ch;
        EXPECT_LT(BoxOf(*s, 'A').Top, BoxOf(*s, 'x').Top) << Name(*s);
    }
}

// Catches mirrored or flipped bitmaps: L's stem stands on the left, T's bar on top, _ at the bottom.
TEST(TerminalGlyphs, GlyphsAreUprightAndUnmirrored) {
    for (const TGlyphStrike* s : AllStrikes()) {
        EXPECT_LT(DensestColumn(*s, 'L'), s->Advance / 2) << Name(*s);
        EXPECT_LT(DensestRow(*s, 'T'), s->Height / 2) << Name(*s);
        EXPECT_GT(BoxOf(*s, '_').Top, s->Height / 2) << Name(*s);
    }
}

TEST(TerminalGlyphs, ControlByteSymbolsAreDrawnAndDistinct) {
    for (const TGlyphStrike* s : AllStrikes()) {
        // Equal bitmaps collapse into one entry, so 31 entries mean that no two of the symbols
        // look the same.
        std::set<std::vector<bool>> shapes;
        for (int ch = 1; ch <= 31; ++ch) {
            EXPECT_GT(Ink(*s, ch), 0) << Name(*s) << " byte " << ch;
            shapes.insert(Glyph(*s, ch));
        }
        EXPECT_EQ(shapes.size(), 31u) << Name(*s);
    }
}

}  // namespace
