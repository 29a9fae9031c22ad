/*
 * Paints the reader's window on a canvas and checks it pixel by pixel, along with the palette and
 * the choice between plain and encoded documents. The painting tests start a form, paint it, then
 * compare character cells through CellShows and solid areas through RectIs. For a document that
 * opens, the expected places are written out from cells of 10 by 18 pixels, with the text
 * beginning at (12, 12) and the status line one pixel further left, so a change of layout must be
 * followed in these numbers.
 */
#include <gtest/gtest.h>

#include <array>

#include "Fixture.h"
#include "Pixels.h"
#include "screen/Geometry.h"

namespace {

constexpr TColor Grey = RGB(128, 128, 128);
constexpr TColor LightGrey = RGB(192, 192, 192);

class Paint : public ReaderTest {};

// The DOS colours as the window shows them, each carrying its palette index, which a backend of cells and
// the exports read; a colour outside the palette has none.
TEST(Palette, EachColourIsItsDosPixelWithItsIndex) {
    // Below 7 the index is a sum of 1 for blue, 2 for green and 4 for red, each at 128: 6 is 4 +
    // 2, RGB(128, 128, 0). The greys break the pattern, 7 being the lighter one at 192 and 8 the
    // darker at 128.
    constexpr std::array<TColor, 16> pixels = {
        RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
        RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
        RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(PixelOf(DosPalette[i]), pixels[i]) << i;
        EXPECT_EQ(PaletteIndexOf(DosPalette[i]), i);
    }
    EXPECT_EQ(PaletteIndexOf(BlackBackground), 0);
    EXPECT_EQ(PaletteIndexOf(AltBackground), 2);
    // The same pixel as entry 14, yet without an index: the index is carried in the colour value
    // and is not looked up from the pixel.
    EXPECT_EQ(PaletteIndexOf(RGB(255, 255, 0)), -1);
}

TEST_F(Paint, WindowTakesTheFormulaSizeAtItsPlace) {
    Start("#START\nHello\n");
    EXPECT_EQ(form->CharWidth, 10);
    EXPECT_EQ(form->LineHeight, 18);
    EXPECT_EQ(form->Width(), 80 * 10 + 24);
    // Room for 26 rows: 25 of text and the status line.
    EXPECT_EQ(form->Height(), 26 * 18 + 47);
    EXPECT_EQ(host.Bounds, (TRect{3, 11, 3 + 824, 11 + 515}));
    EXPECT_EQ(form->Canvas->Width(), 824 - 8);
    EXPECT_EQ(form->Canvas->Height(), 515 - 31);
}

TEST_F(Paint, StatusLineIsWhiteOnGreyUnderTheLastRow) {
    Start("#START\nHello\n");
    form->Paint();
    TTerminalFace face = TerminalFaceForPointSize(14);
    int y = 25 * 18 + 12;
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(CellShows(*form->Canvas, 11 + 10 * i, y, face, StatusText[i], clWhite, Grey))
            << "column " << i;
}

TEST_F(Paint, RowsStandInTheirCellsInLightGreyOnBlack) {
    std::string body;
    for (int r = 0; r < 30; ++r) body += std::string(1, static_cast<char>('A' + r % 26)) + "x\n";
    Start("#START\n" + body);
    // White first, so that the checks below can tell what Paint draws from what it leaves alone.
    form->Canvas->Brush.Color = clWhite;
    form->Canvas->FillRect({0, 0, form->Canvas->Width(), form->Canvas->Height()});
    form->Paint();
    TTerminalFace face = TerminalFaceForPointSize(14);
    for (int r = 0; r < 25; ++r) {
        ASSERT_TRUE(CellShows(*form->Canvas, 12, 12 + 18 * r, face, 'A' + r % 26, LightGrey, clBlack)) << r;
        ASSERT_TRUE(CellShows(*form->Canvas, 22, 12 + 18 * r, face, 'x', LightGrey, clBlack)) << r;
        ASSERT_TRUE(RectIs(*form->Canvas, {10, 12 + 18 * r, 12, 30 + 18 * r}, clBlack)) << r;
    }
    // The row backgrounds reach from x = 10 to 80 columns + 14; the edge strips are black.
    EXPECT_TRUE(RectIs(*form->Canvas, {800 + 12, 12, 814, 12 + 25 * 18}, clBlack));
    EXPECT_TRUE(RectIs(*form->Canvas, {0, 0, 1, form->Canvas->Height()}, clBlack));
    EXPECT_TRUE(RectIs(*form->Canvas, {0, 0, form->Canvas->Width(), 1}, clBlack));
    // Between the top strip and the first row the old picture stays: paint clears nothing else.
    EXPECT_TRUE(RectIs(*form->Canvas, {1, 1, form->Canvas->Width(), 10}, clWhite));
}

TEST_F(Paint, RowsShowAtMost80Characters) {
    Start("#START\n" + std::string(80, 'a') + "bcd\n");
    form->Paint();
    TTerminalFace face = TerminalFaceForPointSize(14);
    EXPECT_TRUE(CellShows(*form->Canvas, 12 + 79 * 10, 12, face, 'a', LightGrey, clBlack));
    // The 81st character would begin at x = 12 + 80 * 10 = 812 and light pixels here.
    EXPECT_TRUE(RectIs(*form->Canvas, {812, 12, form->Canvas->Width(), 30}, clBlack));
}

TEST_F(Paint, MissingDocumentOpensTheDesignedWindowWithOnlyTheStatusLine) {
    Start();
    EXPECT_EQ(host.Errors, std::vector<std::string>{"File not found."});
    EXPECT_EQ(form->Width(), 526 + 8);
    EXPECT_EQ(form->Height(), 402 + 31);
    EXPECT_EQ(form->RowCount, 25);
    EXPECT_EQ(form->CharWidth, 0);
    EXPECT_EQ(form->Palette[8], PaletteColor(8, Grey));
    EXPECT_FALSE(std::filesystem::exists(dir / "text.idx"));

    form->Expose();
    // CharWidth is still 0 here, so the cell size comes from the face of the canvas font.
    TTerminalFace face = TerminalFaceForPointSize(form->Canvas->Font.Size);
    int y = face.CellHeight() * 25 + 12;
    ASSERT_LT(y + face.CellHeight(), form->Canvas->Height());
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(
            CellShows(*form->Canvas, 11 + face.CellWidth() * i, y, face, StatusText[i], clWhite, Grey))
            << i;
    EXPECT_TRUE(RectIs(*form->Canvas, {0, 0, form->Canvas->Width(), y}, clBlack));
}

TEST_F(Paint, EncodedIsDecidedByTheFirstByte) {
    for (auto [document, encoded] : {std::pair{"#START\n", false}, {"", true}, {"x#START\n", true}}) {
        WriteFile(DocumentPath(), document);
        // Each round begins without an index, so that none made for the previous text can play a
        // part.
        std::filesystem::remove(dir / "text.idx");
        TForm1 reader(host);
        reader.Document = DocumentFilesFor(DocumentPath());
        reader.Create();
        EXPECT_EQ(reader.Encoded, encoded) << document;
    }
}

}  // namespace
