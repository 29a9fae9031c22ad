// Moving through a long page under real input: the arrow keys and the wheel move the selected link
// and scroll line by line, Page Down and Page Up by a screenful; Alt+X ends the reader.
#include <string>
#include <vector>

#include "tests/e2e/ReaderFixture.h"

namespace e2e {
namespace {

// 60 lines, so a screen of 25 rows can go down a screenful and a bit; the links stand in lines that
// are on the first screen, just below it and two screens down.
const std::vector<TCodedLink> PageLinks = {
    {0, 10, "Alpha", "START"},     // 0
    {0, 20, "Beta", "START"},      // 1
    {3, 10, "Gamma", "START"},     // 2
    {3, 20, "Delta", "START"},     // 3
    {24, 10, "Epsilon", "START"},  // 4: the last row of the first screen
    {26, 10, "Zeta", "START"},     // 5: two lines below the first screen
    {40, 10, "Eta", "START"},      // 6
    {55, 10, "Theta", "START"},    // 7
};
constexpr int PageLength = 60;

// What the screen should show: the page from line Top on, and the link Selected drawn selected
// (if it is in view) while every other link in view is drawn unselected.
struct TView {
    int Top = 0;
    int Selected = 0;
};

// A line scroll moves the rows by copying all but their lowest pixel row, which therefore can still
// show the row that was there before; the link checks leave it out.
constexpr int StaleBottomRows = 1;

bool Shows(const TTextScreen& screen, TView view) {
    for (int row = 0; row < StartRows; ++row) {
        if (screen.LineAt(row, rgb::LightRed) != view.Top + row) return false;
    }
    for (int i = 0; i < static_cast<int>(PageLinks.size()); ++i) {
        const TCodedLink& link = PageLinks[i];
        int row = link.Line - view.Top, length = static_cast<int>(link.Label.size());
        if (row < 0 || row >= StartRows) continue;
        bool drawn = i == view.Selected
                         ? screen.Selected(link.Column, row, length, StaleBottomRows)
                         : screen.Unselected(link.Column, row, length, rgb::Black, StaleBottomRows);
        if (!drawn) return false;
    }
    return true;
}

// One input and the view it leads to. The input is a key, or "wheel up" or "wheel down": one notch.
struct TStep {
    std::string Input;
    TView View;
};

class Navigation : public ReaderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(CodedPage("START", 'L', PageLength, PageLinks)));
        // The wheel turns for the window under the pointer.
        MoveToCell(40, 12);
        ASSERT_TRUE(WaitForScreen([](const TTextScreen& screen) { return Shows(screen, {0, 0}); }));
    }

    void Run(const std::vector<TStep>& steps) {
        for (const TStep& step : steps) {
            if (step.Input == "wheel up")
                x.Wheel(1);
            else if (step.Input == "wheel down")
                x.Wheel(-1);
            else
                x.Key(step.Input);
            TView view = step.View;
            ASSERT_TRUE(WaitForScreen([view](const TTextScreen& screen) { return Shows(screen, view); }))
                << "after " << step.Input << ": expected line " << view.Top << " at the top and link "
                << view.Selected << " selected";
        }
    }
};

TEST_F(Navigation, ArrowKeysAndWheelMoveTheSelectionAndScrollWhereNoLinkLineIsInView) {
    Run({
        {"Right", {0, 1}},
        {"Left", {0, 0}},
        {"Down", {0, 2}},
        {"Right", {0, 3}},
        {"Up", {0, 0}},  // the first link of the line above, not the one straight above
        {"wheel down", {0, 2}},
        {"wheel down", {0, 4}},
        {"Down", {1, 4}},  // the next link line is two lines below the screen: a scroll only
        {"Down", {2, 5}},  // now one line below: it scrolls in selected
        {"wheel up", {2, 4}},
        {"Up", {2, 2}},
        {"Up", {1, 2}},  // the link line above is two lines above the screen: a scroll only
        {"wheel up", {0, 0}},
    });
}

TEST_F(Navigation, PageKeysMoveByAScreenfulAndSelectALinkOnTheNewScreen) {
    Run({
        {"Next", {25, 6}},
        {"Next", {35, 7}},   // not a whole screenful: the last screen ends with the page
        {"Next", {35, 7}},   // already at the end
        {"Prior", {10, 2}},  // the selected link is above the screen, so none shows selected
        {"Prior", {0, 0}},
    });
}

TEST_F(Navigation, AltXEndsTheReaderWhileXAloneDoesNothing) {
    x.Key("x");
    x.Key("Right");
    ASSERT_TRUE(WaitForScreen([](const TTextScreen& screen) { return Shows(screen, {0, 1}); }));
    EXPECT_TRUE(reader->Running());
    x.Key("x", {"Alt_L"});
    EXPECT_EQ(reader->WaitExit(ReaderTimeout), 0);
    EXPECT_EQ(reader->Stderr(), "");
}

}  // namespace
}  // namespace e2e
