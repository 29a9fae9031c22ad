/*
 * Sends mouse events to the main form on a headless host and checks where the window ends up. A
 * press stores the grabbed point, and a later move with the left button held shifts the window by
 * the distance from that point, then limits it to the work area.
 */
#include <gtest/gtest.h>

#include "shell/Unit1.h"
#include "vcl/HeadlessHost.h"

namespace {

// The window stands at (3, 11) with its designed outer size 534 x 433.
struct DragCase {
    const char* name;
    TWorkArea area;
    TPoint press;
    TPoint move;
    TPoint expected;  // the window's new top-left corner
};

class WindowDrag : public testing::TestWithParam<DragCase> {};

TEST_P(WindowDrag, MovesTheGrabbedPointUnderThePointerInsideTheWorkArea) {
    const DragCase& c = GetParam();
    THeadlessHost host;
    host.Area = c.area;
    TForm1 form(host);
    form.MouseDown(TMouseButton::mbLeft, 0, c.press.X, c.press.Y);
    // The move carries no button state of its own; the form asks the host, so this must be set
    // before MouseMove.
    host.LeftButton = true;
    form.MouseMove(0, c.move.X, c.move.Y);
    EXPECT_EQ((TPoint{form.Left(), form.Top()}), c.expected);
    EXPECT_EQ(form.Width(), 534);
    EXPECT_EQ(form.Height(), 433);
}

constexpr TWorkArea Desktop{0, 0, 1280, 1024};

// PlainMove goes from 3 to 3 + 150 - 100 = 53. RightEdge would reach 903 and is held at 746. When
// the window is too large, the right and bottom limits win over the left and top ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowDrag,
    testing::Values(DragCase{"PlainMove", Desktop, {100, 100}, {150, 130}, {53, 41}},
                    DragCase{"LeftEdge", Desktop, {100, 100}, {0, 100}, {0, 11}},
                    DragCase{"TopEdge", Desktop, {100, 100}, {100, 0}, {3, 0}},
                    DragCase{"RightEdge", Desktop, {100, 100}, {1000, 100}, {1280 - 534, 11}},
                    DragCase{"BottomEdge", Desktop, {100, 100}, {100, 900}, {3, 1024 - 433}},
                    DragCase{
                        "TaskbarAtTheTopIsNeverCovered", {0, 30, 1280, 994}, {100, 100}, {100, 50}, {3, 30}},
                    DragCase{"WindowLargerThanWorkAreaSticksToRightAndBottom",
                             {0, 0, 400, 300},
                             {100, 100},
                             {90, 90},
                             {400 - 534, 300 - 433}}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

TEST(WindowDragPointer, MovesWithoutTheLeftButtonOnlyRecordTheGridPosition) {
    THeadlessHost host;
    TForm1 form(host);
    form.MouseDown(TMouseButton::mbRight, 0, 5, 6);
    EXPECT_EQ(form.DragStart, (TPoint{5, 6}));
    form.MouseMove(0, 5, 300);
    EXPECT_EQ(form.MousePos, (TPoint{-7, 288}));
    EXPECT_EQ((TPoint{form.Left(), form.Top()}), (TPoint{3, 11}));
    EXPECT_EQ(host.BoundsChanges, 0);

    // The button went down elsewhere: the last stored press point comes under the pointer.
    host.LeftButton = true;
    // The right button's press at (5, 6) still counts: 3 + 25 - 5 = 23 and 11 + 36 - 6 = 41.
    form.MouseMove(0, 25, 36);
    EXPECT_EQ((TPoint{form.Left(), form.Top()}), (TPoint{23, 41}));
}

}  // namespace
