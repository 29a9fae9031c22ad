#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Fixture.h"
#include "Pixels.h"

namespace {

constexpr TColor Blue = RGB(0, 0, 128);
constexpr TColor Green = RGB(0, 128, 0);
constexpr TColor LightGrey = RGB(192, 192, 192);
constexpr TColor LightGreen = RGB(0, 255, 0);
constexpr TColor LightRed = RGB(255, 0, 0);
constexpr TColor Yellow = RGB(255, 255, 0);
constexpr TColor Untouched = RGB(1, 2, 3);

// The code characters of each palette index, on black and on the alternative background.
constexpr std::array<std::string_view, 15> CodesOfIndex = {
    "",      "AP2ap", "BQ3bq", "CR4cr", "DS5ds", "ET6et", "FU7fu", "GV8gv",
    "HW9hw", "IXix",  "JYjy",  "KZkz",  "Ll",    "Mm",    "N0n",
};

// The codes whose index chooses no colour: on black, on the alternative background, and negative.
constexpr std::array<unsigned char, 21> NoColorCodes = {
    '1', 'O', '^', '@', '"', 4, 19, 'o', '~', 141, 156, 171, 186, 201, 216, 231, 246, 0, 1, 2, 3,
};

// A text colour and a background, one letter each in the colour patterns below.
struct CellColors {
    char key;
    TColor text;
    TColor back;
};

constexpr CellColors Legend[] = {
    {'.', LightGrey, clBlack}, {'W', clWhite, Blue},    {'Y', Yellow, clBlack}, {'y', Yellow, Green},
    {'R', LightRed, clBlack},  {'r', LightRed, Green},  {'b', Blue, Green},     {'G', Green, clBlack},
    {'g', LightGreen, Green},  {'k', clBlack, clBlack},
};

const CellColors& ColorsOf(char key) {
    for (const CellColors& c : Legend)
        if (c.key == key) return c;
    throw std::invalid_argument(std::string("no colours for ") + key);
}

class DrawRowTest : public ReaderTest {
protected:
    static constexpr int CW = 10;
    static constexpr int LH = 18;
    static constexpr int TextAreaRight = 80 * CW + 14;

    // Loads a page of these lines and covers the canvas with a colour no drawing uses.
    void StartPage(const std::vector<std::string>& lines) {
        std::string document = "#START\n";
        for (const std::string& line : lines) document += line + "\n";
        Start(document);
        ASSERT_EQ(form->CharWidth, CW);
        ASSERT_EQ(form->LineHeight, LH);
        Canvas().Brush.Color = Untouched;
        Canvas().FillRect({0, 0, Canvas().Width(), Canvas().Height()});
    }

    TCanvas& Canvas() { return *form->Canvas; }

    // Row row shows text from column 0, each cell in the colours its pattern letter names.
    testing::AssertionResult RowShows(int row, std::string_view text, std::string_view pattern) {
        if (text.size() != pattern.size()) return testing::AssertionFailure() << "pattern length";
        TTerminalFace face = TerminalFaceForPointSize(14);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const CellColors& c = ColorsOf(pattern[i]);
            int x = 12 + static_cast<int>(i) * CW, y = 12 + row * LH;
            auto result = CellShows(Canvas(), x, y, face, text[i], c.text, c.back);
            if (!result) return result << " in column " << i;
        }
        return testing::AssertionSuccess();
    }
};

// Every byte as the code before a character, after the row's plain colour and after red: the background
// is black below "a" and green from "a" on, the codes of the tables choose their palette entries or keep
// the colour before them, and the codes repeat every 15 bytes on each side of "a" (but for the bytes 0 to
// 3, which choose no colour where 15 to 18 do).
TEST_F(DrawRowTest, EveryCodeByteColoursTheCharacterAfterIt) {
    StartPage({});
    TTerminalFace face = TerminalFaceForPointSize(14);
    struct TShown {
        TColor AfterPlain, AfterRed, Back;
        bool operator==(const TShown&) const = default;
    };
    // The colours of the "x" in column 0 or 1 of a row drawn from line.
    auto drawX = [&](const std::string& line, int column) {
        form->ScreenLines = {TLine(line)};
        form->DrawRow(0);
        int left = 12 + column * CW;
        auto pixel = [&](bool ink) {
            for (int y = 0; y < face.CellHeight(); ++y)
                for (int x = 0; x < face.CellWidth(); ++x)
                    if (face.Pixel('x', x, y) == ink) return Canvas().Pixel(left + x, 12 + y);
            return Untouched;
        };
        TColor text = pixel(true), back = pixel(false);
        EXPECT_TRUE(CellShows(Canvas(), left, 12, face, 'x', text, back));
        return std::pair{text, back};
    };
    std::array<TShown, 256> shown;
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        std::string code{'^', static_cast<char>(c)};
        auto [afterPlain, back] = drawX(code + "x", 0);
        auto [afterRed, backAfterRed] = drawX("^Ly" + code + "x", 1);
        shown[c] = {afterPlain, afterRed, back};
        EXPECT_EQ(back, PixelOf(c < 'a' ? clBlack : Green));
        EXPECT_EQ(backAfterRed, back);
        if (c - 15 >= 4 && (c < 'a') == (c - 15 < 'a')) {
            EXPECT_EQ(shown[c], shown[c - 15]);
        }
    }
    for (std::size_t index = 1; index < CodesOfIndex.size(); ++index)
        for (char c : CodesOfIndex[index]) {
            const TShown& s = shown[static_cast<unsigned char>(c)];
            EXPECT_EQ(s.AfterPlain, PixelOf(form->Palette[index])) << c;
            EXPECT_EQ(s.AfterRed, PixelOf(form->Palette[index])) << c;
        }
    for (unsigned char c : NoColorCodes) {
        EXPECT_EQ(shown[c].AfterPlain, PixelOf(LightGrey)) << int(c);
        EXPECT_EQ(shown[c].AfterRed, PixelOf(LightRed)) << int(c);
    }
}

struct RowCase {
    std::string line;
    std::string shown;
    std::string colors;  // one Legend letter per cell
};

// Each line is drawn alone on its page, its first link selected.
const RowCase RowCases[] = {
    {"^Lred^aon^Bx", "redonx", "RRRbbG"},               // upper case on black, lower case on green
    {R"(ab{lnk\T}cd)", "ablnkcd", "..WWW.."},           // the selected link, then the colours before it
    {R"({a\T} ^Lx{b\U}y)", "a xby", "W.RYR"},           // another link: yellow on the background in force
    {R"({s\T} ^lx{lnk\U} y)", "s xlnk y", "W.ryyyrr"},  // a link on green after a lower-case code
    {R"(^Lab\x}cd)", "abcd", "RRkk"},                   // a span outside links restores black on black
    {"^Lx^1y^oz", "xyz", "RRr"},                        // codes without a colour keep the text colour
    {"{Lred^lx^", "redx^", "RRRrr"},                    // a "{" code; a lone "^" in the colours in force
    {"^lx{", "x{", "rr"},                               // a lone "{"
    {R"({one\A}^Lx)", "one^Lx", "WWW..."},              // a code right after a link shows
    {R"(^j{a^Lbc\T}d)", "abcd", "WRRg"},                // a code inside a label acts
};

TEST_F(DrawRowTest, RowsDrawTheirCharactersInTheColoursInForce) {
    for (const RowCase& c : RowCases) {
        SCOPED_TRACE(c.line);
        StartPage({c.line});
        form->DrawRow(0);
        EXPECT_TRUE(RowShows(0, c.shown, c.colors));
        int end = 12 + static_cast<int>(c.shown.size()) * CW;
        EXPECT_TRUE(RectIs(Canvas(), {10, 12, 12, 12 + LH}, clBlack));
        EXPECT_TRUE(RectIs(Canvas(), {end, 12, TextAreaRight, 12 + LH}, clBlack));
    }
}

TEST_F(DrawRowTest, EmptyLineClearsExactlyTheRowBackground) {
    StartPage({"", "x"});
    form->DrawRow(0);
    EXPECT_TRUE(RectIs(Canvas(), {10, 12, TextAreaRight, 12 + LH}, clBlack));
    EXPECT_TRUE(RectIs(Canvas(), {9, 12, 10, 12 + LH}, Untouched));
    EXPECT_TRUE(RectIs(Canvas(), {TextAreaRight, 12, TextAreaRight + 1, 12 + LH}, Untouched));
    EXPECT_TRUE(RectIs(Canvas(), {0, 12 + LH, Canvas().Width(), 12 + 2 * LH}, Untouched));
}

TEST_F(DrawRowTest, SelectedLinkIsKnownByItsLineAndColumn) {
    StartPage({R"({same\A} {same\B})", R"({same\C})"});
    form->SelectedLink = 1;
    form->DrawRow(0);
    form->DrawRow(1);
    EXPECT_TRUE(RowShows(0, "same same", "YYYY.WWWW"));
    EXPECT_TRUE(RowShows(1, "same", "YYYY"));
    form->SelectedLink = 2;
    form->DrawRow(0);
    form->DrawRow(1);
    EXPECT_TRUE(RowShows(0, "same same", "YYYY.YYYY"));
    EXPECT_TRUE(RowShows(1, "same", "WWWW"));

    // Scrolled by one line, screen row 0 shows page line 1.
    form->TopLine = 1;
    form->ScreenLines = {form->PageLines[1]};
    form->SelectedLink = 2;
    form->DrawRow(0);
    EXPECT_TRUE(RowShows(0, "same", "WWWW"));
}

TEST_F(DrawRowTest, RowsStopAfter80CharactersAndDrawNoLinkBeyond) {
    std::string first80 = std::string(40, 'a') + "^L" + std::string(40, 'b');
    StartPage({first80 + R"({far\T}c)", std::string(79, 'a') + R"({edge\T})"});
    ASSERT_EQ(form->Links.size(), 2u);
    EXPECT_EQ(form->Links[0].Col, 81);
    form->DrawRow(0);
    form->DrawRow(1);
    EXPECT_TRUE(RowShows(0, std::string(40, 'a') + std::string(40, 'b'),
                         std::string(40, '.') + std::string(40, 'R')));
    EXPECT_TRUE(RowShows(1, std::string(79, 'a') + "e", std::string(79, '.') + "Y"));
    int right = Canvas().Width();
    EXPECT_TRUE(RectIs(Canvas(), {12 + 80 * CW, 12, TextAreaRight, 12 + 2 * LH}, clBlack));
    EXPECT_TRUE(RectIs(Canvas(), {TextAreaRight, 12, right, 12 + 2 * LH}, Untouched));
}

TEST_F(DrawRowTest, DrawLinkRedrawsALabelSelectedAndUnselected) {
    StartPage({R"(^jab{l^Lnk\T})"});
    form->DrawRow(0);
    EXPECT_TRUE(RowShows(0, "ablnk", "ggWRR"));

    // The label is drawn as written, and off the selection always on black.
    form->DrawLink(2, 0, form->Links[0].Text, true);
    EXPECT_TRUE(RowShows(0, "abl^Lnk", "ggWWWWW"));
    form->DrawLink(2, 0, form->Links[0].Text, false);
    EXPECT_TRUE(RowShows(0, "abl^Lnk", "ggYYYYY"));
}

TEST_F(DrawRowTest, LabelsOutsideTheTextAreaAreNotDrawn) {
    StartPage({"x"});
    TCanvas snapshot = Canvas();
    auto unchanged = [&] {
        for (int y = 0; y < Canvas().Height(); ++y)
            for (int x = 0; x < Canvas().Width(); ++x)
                if (Canvas().Pixel(x, y) != snapshot.Pixel(x, y))
                    return testing::AssertionFailure() << "(" << x << ", " << y << ") changed";
        return testing::AssertionSuccess();
    };
    for (int row : {-1, -3, 25, 26, 40}) {
        form->DrawLink(0, row, "label", true);
        EXPECT_TRUE(unchanged()) << "row " << row;
    }
    form->DrawLink(80, 3, "beyond", true);
    EXPECT_TRUE(unchanged());

    // A label that starts inside the text area keeps only its cells up to column 79.
    form->DrawLink(77, 24, "label", false);
    TTerminalFace face = TerminalFaceForPointSize(14);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CellShows(Canvas(), 12 + (77 + i) * CW, 12 + 24 * LH, face, "lab"[i], Yellow, clBlack));
    EXPECT_TRUE(RectIs(Canvas(), {12 + 80 * CW, 0, Canvas().Width(), Canvas().Height()}, Untouched));
    EXPECT_TRUE(RectIs(Canvas(), {0, 12 + 25 * LH, Canvas().Width(), Canvas().Height()}, Untouched));
}

}  // namespace
