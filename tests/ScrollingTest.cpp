/*
 * Checks how the reader moves through a page: the new TopLine, the lines on screen, the link that
 * becomes selected and the pixels a line scroll leaves. The tests put TopLine, RowCount or Links
 * directly into a started form, then press a key or call the method under test. After a direct
 * change of TopLine, RefillScreen brings ScreenLines into step with it before the next move.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "Pixels.h"

namespace {

std::string Page(int lines) {
    std::string text = "#START\n";
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

class Scrolling : public ReaderTest {
protected:
    // Replaces the page's links, one for each given line; callers give the lines in ascending
    // order. The selected index may lie past the end.
    void WithLinksAt(std::vector<int> lines, int selected) {
        form->Links.clear();
        for (int line : lines) form->Links.push_back({line, 1, "T", "x"});
        form->SelectedLink = selected;
    }
};

TEST_F(Scrolling, PageDownAndPageUpPositions) {
    struct Case {
        int lines;
        int top;
        WORD key;
        std::vector<int> tops;  // TopLine after each press
    };
    // With 25 rows the last full view of 60 lines begins at 60 - 25 = 35, so the second press goes
    // from 25 to 35 and not to 50.
    for (const Case& c :
         {Case{60, 0, VK_NEXT, {25, 35, 35}}, Case{50, 0, VK_NEXT, {25, 25}}, Case{20, 0, VK_NEXT, {0}},
          Case{60, 10, VK_PRIOR, {0, 0}}, Case{60, 25, VK_PRIOR, {0}}, Case{60, 30, VK_PRIOR, {5, 0}}}) {
        Start(Page(c.lines));
        form->TopLine = c.top;
        form->RefillScreen();
        for (std::size_t i = 0; i < c.tops.size(); ++i) {
            form->KeyDown(c.key, i % 2 ? ssCtrl : 0);
            EXPECT_EQ(form->TopLine, c.tops[i]) << c.lines << " lines, press " << i;
            EXPECT_EQ(form->ScreenLines.front(), form->PageLines[form->TopLine]);
            EXPECT_LE(form->ScreenLines.size(), 25u);
        }
    }
}

TEST_F(Scrolling, PageDownAfterTheRowCountGrewMovesTheViewUp) {
    Start(Page(60));
    form->TopLine = 35;
    // With 30 rows the last full view begins at 60 - 30 = 30, above the current 35.
    form->RowCount = 30;
    form->RefillScreen();
    form->KeyDown(VK_NEXT, 0);
    EXPECT_EQ(form->TopLine, 30);
    EXPECT_EQ(form->ScreenLines.size(), 30u);
}

TEST_F(Scrolling, PagingWithoutAViewChangeRepaintsNothing) {
    Start(Page(60));
    form->Canvas->Brush.Color = clWhite;
    form->Canvas->FillRect({0, 0, form->Canvas->Width(), form->Canvas->Height()});
    form->KeyDown(VK_PRIOR, 0);
    EXPECT_TRUE(RectIs(*form->Canvas, {0, 0, form->Canvas->Width(), form->Canvas->Height()}, clWhite));
}

TEST_F(Scrolling, PageDownLinkPicks) {
    Start(Page(60));
    struct Case {
        int selected;
        int lastLine;
        int expected;
    };
    // Links at lines 3, 3, 5, 7, 7, 30.
    for (auto [selected, lastLine, expected] :
         {Case{0, 24, 3}, Case{4, 10, 4}, Case{1, 4, 1}, Case{5, 24, -1}, Case{0, 2, -1}, Case{6, 24, -1}}) {
        WithLinksAt({3, 3, 5, 7, 7, 30}, selected);
        EXPECT_EQ(form->PageDownLink(lastLine), expected) << selected << " " << lastLine;
    }
    WithLinksAt({}, 0);
    EXPECT_EQ(form->PageDownLink(24), -1);
}

TEST_F(Scrolling, PageUpLinkPicks) {
    Start(Page(60));
    struct Case {
        int selected;
        int firstLine;
        int expected;
    };
    for (auto [selected, firstLine, expected] :
         {Case{5, 5, 2}, Case{5, 0, 0}, Case{1, 25, 0}, Case{4, 25, 3}, Case{5, 7, 3}}) {
        // The pick is the first link at or below firstLine, up to the selected one. If the
        // selected link itself lies above firstLine, its line's first link is taken: 4 with
        // firstLine 25 gives 3.
        WithLinksAt({3, 3, 5, 7, 7, 30}, selected);
        EXPECT_EQ(form->PageUpLink(firstLine), expected) << selected << " " << firstLine;
    }
    WithLinksAt({}, 0);
    EXPECT_EQ(form->PageUpLink(0), -1);
}

TEST_F(Scrolling, PageDownToAViewWithoutLinksSelectsTheLastLinkLineAbove) {
    Start(Page(80));
    WithLinksAt({2, 2, 10, 70}, 0);
    form->KeyDown(VK_NEXT, 0);
    EXPECT_EQ(form->TopLine, 25);
    EXPECT_EQ(form->SelectedLink, 2);
    form->KeyDown(VK_PRIOR, 0);
    EXPECT_EQ(form->TopLine, 0);
    EXPECT_EQ(form->SelectedLink, 0);
}

// Every line holds a full block, so that each cell's last pixel row is lit and the row left behind shows.
std::string BlockPage(int lines) {
    std::string text = "#START\n";
    // The colour letter changes from line to line, so a pixel row left from one line differs from
    // its neighbour's.
    for (int i = 0; i < lines; ++i)
        text +=
            "^" + std::string(1, static_cast<char>('A' + i % 14)) + "\xDB line " + std::to_string(i) + "\n";
    return text;
}

TEST_F(Scrolling, ALineScrollEqualsAFreshPaintButForOnePixelRow) {
    for (bool down : {true, false}) {
        Start(BlockPage(40));
        form->TopLine = down ? 3 : 4;
        form->RefillScreen();
        form->Paint();
        down ? form->ScrollLineDown() : form->ScrollLineUp();

        THeadlessHost freshHost;
        TForm1 fresh(freshHost);
        fresh.Document = form->Document;
        fresh.Create();
        fresh.TopLine = 4 - (down ? 0 : 1);
        fresh.RefillScreen();
        fresh.Paint();

        EXPECT_EQ(form->TopLine, fresh.TopLine);
        EXPECT_EQ(form->ScreenLines, fresh.ScreenLines);
        // The last pixel row of the 24th text row (y = 443) after scrolling down, of the 25th (y =
        // 461) after scrolling up.
        int keptRow = down ? 12 + 24 * 18 - 1 : 12 + 25 * 18 - 1;
        int differing = 0;
        for (int y = 0; y < fresh.Canvas->Height(); ++y)
            for (int x = 0; x < fresh.Canvas->Width(); ++x)
                if (form->Canvas->Pixel(x, y) != fresh.Canvas->Pixel(x, y)) {
                    ASSERT_EQ(y, keptRow) << "at x " << x << (down ? " scrolling down" : " scrolling up");
                    ++differing;
                }
        EXPECT_GT(differing, 0) << "the row left behind keeps the old picture";
    }
}

}  // namespace
