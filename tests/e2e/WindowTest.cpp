// The reader's window under real input: the keypad keys change the font size and the row count, and
// the window follows; a drag with the left button moves the window, never out of the screen.
#include <string>
#include <vector>

#include "tests/e2e/ReaderFixture.h"

namespace e2e {
namespace {

const TCodedLink First{0, 10, "Alpha", "START"};
const TCodedLink Second{0, 20, "Beta", "START"};
constexpr int PageLength = 30;  // more lines than the largest screen below shows

class ReaderWindow : public ReaderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(CodedPage("START", 'L', PageLength, {First, Second})));
    }

    bool WaitForClient(const TGeometry& expected) {
        bool reached = WaitUntil([&] { return x.Geometry(window) == expected; }, ReaderTimeout);
        EXPECT_TRUE(reached) << "expected " << expected << ", the window is at " << x.Geometry(window);
        return reached;
    }
};

// The rows, the selected link and the status line, drawn in cells of the size in force.
bool ShowsTheWholeScreen(const TTextScreen& screen, int rows) {
    for (int row = 0; row < rows; ++row) {
        if (screen.LineAt(row, rgb::LightRed) != row) return false;
    }
    return screen.Selected(First.Column, 0, 5) && screen.Unselected(Second.Column, 0, 4) &&
           screen.ShowsStatusLine();
}

struct TSizeStep {
    std::string Key;
    std::vector<std::string> Modifiers;
    TCellSize Cell;
    int Rows = 0;
};

TEST_F(ReaderWindow, KeypadKeysChangeTheFontAndWithCtrlTheRowsAndTheWindowFollows) {
    const std::vector<TSizeStep> steps = {
        {"KP_Add", {}, Cell15, 25},
        {"KP_Subtract", {}, Cell14, 25},
        {"KP_Subtract", {}, Cell13, 25},
        {"KP_Add", {"Control_L"}, Cell13, 26},
        {"KP_Subtract", {"Control_L"}, Cell13, 25},
        {"KP_Subtract", {"Control_L"}, Cell13, 24},
    };
    for (const TSizeStep& step : steps) {
        SCOPED_TRACE(step.Key + (step.Modifiers.empty() ? "" : " with " + step.Modifiers[0]));
        x.Key(step.Key, step.Modifiers);
        // The window keeps its top-left corner.
        ASSERT_TRUE(WaitForClient(ClientRect(StartClient.X, StartClient.Y, step.Cell, step.Rows)));
        cell = step.Cell;
        rows = step.Rows;
        EXPECT_TRUE(
            WaitForScreen([&](const TTextScreen& screen) { return ShowsTheWholeScreen(screen, rows); }));
    }
}

TEST_F(ReaderWindow, LeftButtonDragMovesTheWindowByThePointersWayAndStopsAtTheScreenEdges) {
    // The window at its largest place: the screen is 1280x1024 and has no panels.
    constexpr int OuterWidth = StartClient.Width + 8, OuterHeight = StartClient.Height + 31;
    constexpr TGeometry LowerRight = {1280 - OuterWidth + 4, 1024 - OuterHeight + 27, StartClient.Width,
                                      StartClient.Height};
    constexpr TGeometry UpperLeft = {4, 27, StartClient.Width, StartClient.Height};

    MoveToClient(200, 100);
    ASSERT_TRUE(WaitForInputHandled(First, Second));
    x.Button(1, true);
    x.MoveTo(StartClient.X + 200 + 150, StartClient.Y + 100 + 70);
    // Each move must be handled while the button is still down.
    WaitForClient({StartClient.X + 150, StartClient.Y + 70, StartClient.Width, StartClient.Height});
    x.MoveTo(1279, 1023);
    WaitForClient(LowerRight);
    x.MoveTo(0, 0);
    WaitForClient(UpperLeft);
    x.Button(1, false);

    // Without the button the pointer moves alone.
    x.MoveTo(600, 500);
    ASSERT_TRUE(WaitForInputHandled(First, Second));
    EXPECT_EQ(x.Geometry(window), UpperLeft);
    EXPECT_TRUE(
        WaitForScreen([](const TTextScreen& screen) { return ShowsTheWholeScreen(screen, StartRows); }));
}

}  // namespace
}  // namespace e2e
