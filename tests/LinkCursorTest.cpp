/*
 * Arrow keys and the mouse wheel either move the selection among a page's links or scroll the
 * view, and these tests pin down which of the two happens. A table of cases drives two
 * parameterised tests: Apply puts the form into a case's starting state, makes one move and
 * returns a copy of what it left, which is compared with the table or with the result of the
 * matching key. The tests after the table set up pages of their own for scroll limits, wheel
 * deltas, repainting and selections out of range.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "Pixels.h"

namespace {

std::string PlainPage(int lines) {
    std::string text = "#START\n";
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

enum class Move { Down, Up, WheelDown, WheelUp, Left, Right };

// The view shows lines 10 to 34 of a 100-line page; links stand at the given lines, column 1.
struct CursorCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    std::vector<int> linkLines;
    // An index into linkLines counted from 0, not a line number.
    int selected;
    Move move;
    int expectedSelected;
    int expectedTop;
};

// What a move leaves: the selection, the view and the picture.
struct CursorState {
    int selected;
    int top;
    // A copy rather than a pointer into the canvas, so that one state can still be compared after
    // Apply has started the form again.
    std::vector<TColor> pixels;
};

class LinkCursor : public ReaderTest, public testing::WithParamInterface<CursorCase> {
protected:
    // The row's starting point, painted, then the move.
    CursorState Apply(const CursorCase& c, Move move) {
        Start(PlainPage(100));
        form->TopLine = 10;
        // TopLine was set directly, without a scroll, so the screen lines must be refilled from
        // the new top before anything is painted.
        form->RefillScreen();
        form->Links.clear();
        // The page text has no markup, so the links exist only in this list; their order is that
        // of linkLines, which makes a position there the same number as SelectedLink.
        for (int line : c.linkLines) form->Links.push_back({line, 1, "T", "label"});
        form->SelectedLink = c.selected;
        form->FormPaint(form.get());
        // Down, Up and Right are sent with Shift, Ctrl or Alt held, so the table also checks that
        // these keys still act as arrows then.
        switch (move) {
            case Move::Down:
                form->KeyDown(VK_DOWN, ssShift);
                break;
            case Move::Up:
                form->KeyDown(VK_UP, ssCtrl);
                break;
            case Move::WheelDown:
                form->MouseWheel(-120);
                break;
            case Move::WheelUp:
                form->MouseWheel(120);
                break;
            case Move::Left:
                form->KeyDown(VK_LEFT, 0);
                break;
            case Move::Right:
                form->KeyDown(VK_RIGHT, ssAlt);
                break;
        }
        // No paint is requested after the move, so the pixels are the starting picture plus
        // whatever the move itself drew.
        const TCanvas& canvas = *form->Canvas;
        const TColor* pixels = canvas.Pixels();
        return {
            form->SelectedLink, form->TopLine,
            std::vector<TColor>(pixels, pixels + static_cast<std::size_t>(canvas.Width()) * canvas.Height())};
    }
};

TEST_P(LinkCursor, MovesOrScrollsAsTheTargetLies) {
    const CursorCase& c = GetParam();
    CursorState after = Apply(c, c.move);
    EXPECT_EQ(after.selected, c.expectedSelected);
    EXPECT_EQ(after.top, c.expectedTop);
    // front() on an empty vector is undefined, hence the assertion. The comparison then catches a
    // move that changes TopLine but leaves the old lines on the screen.
    ASSERT_FALSE(form->ScreenLines.empty());
    EXPECT_EQ(form->ScreenLines.front(), form->PageLines[form->TopLine]);
}

// One wheel notch towards the user is one Down, one away from the user is one Up: from every row's
// starting point, the Left and Right rows' too, the notch leaves the selection, the view and every pixel
// as the key does.
TEST_P(LinkCursor, WheelActsLikeTheArrowKeys) {
    // Only the case's starting point matters here; its own move and expected values are not used.
    const CursorCase& c = GetParam();
    for (auto [wheel, key] : {std::pair{Move::WheelDown, Move::Down}, std::pair{Move::WheelUp, Move::Up}}) {
        CursorState byKey = Apply(c, key);
        CursorState byWheel = Apply(c, wheel);
        EXPECT_EQ(byWheel.selected, byKey.selected) << (key == Move::Down ? "down" : "up");
        EXPECT_EQ(byWheel.top, byKey.top) << (key == Move::Down ? "down" : "up");
        // Compared as a bool so that a mismatch prints a short message and not the contents of two
        // pixel arrays.
        EXPECT_TRUE(byWheel.pixels == byKey.pixels)
            << (key == Move::Down ? "down" : "up") << ": the pictures differ";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkCursor,
    testing::Values(
        CursorCase{"DownWithoutTargetScrolls", {20}, 0, Move::Down, 0, 11},
        CursorCase{"DownToTargetAboveTheViewSelectsWithoutScrolling", {2, 5}, 0, Move::Down, 1, 10},
        CursorCase{"DownToTargetJustAboveTheViewSelectsWithoutScrolling", {2, 9}, 0, Move::Down, 1, 10},
        CursorCase{"DownToTargetInView", {12, 20}, 0, Move::Down, 1, 10},
        CursorCase{"DownToTargetJustBelowSelectsAndScrolls", {20, 35}, 0, Move::Down, 1, 11},
        CursorCase{"DownToTargetFarBelowOnlyScrolls", {20, 37}, 0, Move::Down, 0, 11},
        CursorCase{"DownGoesToTheFirstLinkOfTheNextLinkLine", {12, 12, 12, 20, 20}, 1, Move::Down, 3, 10},
        CursorCase{"UpWithoutTargetScrolls", {20}, 0, Move::Up, 0, 9},
        CursorCase{"UpToTargetFarAboveOnlyScrolls", {5, 20}, 1, Move::Up, 1, 9},
        CursorCase{"UpToTargetJustAboveSelectsAndScrolls", {9, 20}, 1, Move::Up, 0, 9},
        CursorCase{"UpToTargetInView", {12, 20}, 1, Move::Up, 0, 10},
        CursorCase{"UpGoesToTheFirstLinkOfTheLineAbove", {12, 12, 12, 20}, 3, Move::Up, 0, 10},
        CursorCase{"UpToTargetJustBelowOnlyScrolls", {35, 40}, 1, Move::Up, 1, 9},
        CursorCase{"UpToTargetFarBelowOnlyScrolls", {37, 40}, 1, Move::Up, 1, 9},
        CursorCase{"RightToNextLinkOnAnotherLine", {12, 20}, 0, Move::Right, 1, 10},
        CursorCase{"RightFromTheLastLinkDoesNothing", {12, 20}, 1, Move::Right, 1, 10},
        CursorCase{"RightToALinkBelowTheViewDoesNothing", {12, 35}, 0, Move::Right, 0, 10},
        CursorCase{"RightToALinkOnTheBottomRow", {12, 34}, 0, Move::Right, 1, 10},
        CursorCase{"RightTestsOnlyTheBottomOfTheView", {2, 5}, 0, Move::Right, 1, 10},
        CursorCase{"LeftToPreviousLink", {12, 20}, 1, Move::Left, 0, 10},
        CursorCase{"LeftToALinkAboveTheViewDoesNothing", {9, 20}, 1, Move::Left, 1, 10},
        CursorCase{"LeftToALinkOnTheTopRow", {10, 20}, 1, Move::Left, 0, 10},
        CursorCase{"LeftTestsOnlyTheTopOfTheView", {36, 40}, 1, Move::Left, 0, 10},
        CursorCase{"LeftFromTheFirstLinkDoesNothing", {12, 20}, 0, Move::Left, 0, 10}),
    [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

class LinkCursorPage : public ReaderTest {};

// With 30 lines on 25 rows the last possible top is 5. One key and a double notch give 3, and
// three more keys stop at 5 instead of 6.
TEST_F(LinkCursorPage, APageWithoutLinksOnlyScrolls) {
    Start(PlainPage(30));
    for (WORD key : {VK_LEFT, VK_RIGHT, VK_RETURN}) form->KeyDown(key, 0);
    EXPECT_EQ(form->SelectedLink, 0);
    EXPECT_EQ(form->TopLine, 0);
    form->KeyDown(VK_DOWN, 0);
    form->MouseWheel(-240);
    EXPECT_EQ(form->TopLine, 3);
    for (int i = 0; i < 3; ++i) form->KeyDown(VK_DOWN, 0);  // stops with the last line on the bottom row
    EXPECT_EQ(form->TopLine, 5);
    form->KeyDown(VK_UP, 0);
    EXPECT_EQ(form->TopLine, 4);
    EXPECT_EQ(form->SelectedLink, 0);
}

TEST_F(LinkCursorPage, WheelDeltasAccumulateToWholeNotches) {
    Start(PlainPage(100));
    form->MouseWheel(-360);
    EXPECT_EQ(form->TopLine, 3);
    // Two deltas of 40 make 80, short of the 120 of a notch, so the view stays; the third
    // completes the notch and goes up one line.
    form->MouseWheel(40);
    form->MouseWheel(40);
    EXPECT_EQ(form->TopLine, 3);
    form->MouseWheel(40);
    EXPECT_EQ(form->TopLine, 2);
}

// The visible text is "One Two", so the second label starts at column 4 counted from 0, and with
// cells 10 pixels wide its T stands at x = 12 + 4 * 10 = 52.
TEST_F(LinkCursorPage, AMoveRepaintsTheOldLabelUnselectedAndTheNewOneSelected) {
    Start("#START\n{One\\A} {Two\\B}\n");
    form->Paint();
    form->KeyDown(VK_RIGHT, 0);
    TTerminalFace face = TerminalFaceForPointSize(14);
    EXPECT_TRUE(CellShows(*form->Canvas, 12, 12, face, 'O', form->Palette[14], clBlack));
    EXPECT_TRUE(CellShows(*form->Canvas, 12 + 4 * 10, 12, face, 'T', form->Palette[15], form->Palette[1]));
}

TEST_F(LinkCursorPage, SearchesNeverReadOutsideTheLinks) {
    Start(PlainPage(3));
    form->Links = {{0, 1, "A", "a"}, {1, 1, "B", "b"}};
    // With two links the valid indexes are 0 and 1, so these lie before the first, just past the
    // last and well past it. The searches must answer -1, and the keys must cope with such a
    // selection too.
    for (int selected : {-1, 2, 5}) {
        form->SelectedLink = selected;
        EXPECT_EQ(form->NextLineLink(), -1) << selected;
        EXPECT_EQ(form->PrevLineLink(), -1) << selected;
        for (WORD key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN, VK_PRIOR, VK_NEXT})
            form->KeyDown(key, 0);
    }
}

}  // namespace
