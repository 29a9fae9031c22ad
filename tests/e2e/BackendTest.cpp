// The SDL backend under real X input: the probe program reports what reaches its form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/XSession.h"

namespace e2e {
namespace {

constexpr Milliseconds Timeout = 10s;
// In screen coordinates: the frame adds 4 pixels on the left and 27 above, so the client area
// starts at (44, 57).
constexpr TGeometry ProbeClient{40 + 4, 30 + 27, 320, 200};  // the probe's design bounds in our frame
constexpr std::uint32_t FirstFill = 0x000080;
constexpr std::uint32_t SecondFill = 0x800000;

// An empty image counts as a mismatch, so a capture without pixels makes WaitUntil try again
// instead of passing.
bool AllPixels(const TImage& image, std::uint32_t color) {
    if (image.Pixels.empty()) return false;
    for (std::uint32_t pixel : image.Pixels) {
        if (pixel != color) return false;
    }
    return true;
}

class Backend : public testing::Test {
protected:
    // A failed ASSERT here also keeps the test body from running, so the tests can rely on a
    // focused window.
    void SetUp() override {
        probe = x.Start(FOLIANTA_PROBE_BIN, dir.Path().string());
        window = x.FindWindow("Folianta", Timeout);
        ASSERT_NE(window, 0u) << probe->Stderr();
        ASSERT_TRUE(x.Focus(window));
        // Until SDL has seen the focus, it may still rewrite its record of held keys from the keyboard.
        ExpectReport("create\nfocus\n");
    }
    // Waits until the report holds these lines one after the other.
    void ExpectReport(const std::string& lines) {
        EXPECT_TRUE(probe->WaitForStdout(lines, Timeout)) << "expected:\n"
                                                          << lines << "got:\n"
                                                          << probe->Stdout();
    }
    void MoveToClient(int x0, int y0) { x.MoveTo(ProbeClient.X + x0, ProbeClient.Y + y0); }

    // Members are destroyed in reverse order, so the process object goes before the folder and the
    // X session it was started with.
    TXSession x;
    TTempDir dir;
    std::unique_ptr<TProcess> probe;
    Window window = 0;
};

TEST_F(Backend, WindowShowsTheCanvasAtTheFormsClientRectangle) {
    EXPECT_EQ(x.Geometry(window), ProbeClient);
    // The probe draws in its own time after the window appears, so the picture is polled and not
    // captured once.
    EXPECT_TRUE(WaitUntil([&] { return AllPixels(x.Capture(ProbeClient), FirstFill); }, Timeout));
    x.Key("c");
    EXPECT_TRUE(WaitUntil([&] { return AllPixels(x.Capture(ProbeClient), SecondFill); }, Timeout));
}

TEST_F(Backend, NewFormBoundsMoveAndResizeTheWindow) {
    x.Key("g");
    TGeometry moved{ProbeClient.X + 100, ProbeClient.Y + 50, 360, 220};
    EXPECT_TRUE(WaitUntil([&] { return x.Geometry(window) == moved; }, Timeout));
    // The fill must also cover the area gained by growing from 320x200 to 360x220.
    EXPECT_TRUE(WaitUntil([&] { return AllPixels(x.Capture(moved), FirstFill); }, Timeout));
}

TEST_F(Backend, WindowKeepsItsSizeWhenSomeoneElseResizesIt) {
    x.Resize(window, 500, 400);
    EXPECT_TRUE(WaitUntil([&] { return x.Geometry(window) == ProbeClient; }, Timeout))
        << x.Geometry(window).Width;
}

// A report gives the virtual key and the sum of the shift bits: 1 for Shift, 2 for Alt, 4 for
// Ctrl. Modifiers go down in the listed order and are reported as keys themselves: Ctrl, then
// Shift, then Next give 17 with 4, 16 with 5 and 34 with 5.
struct TKeyCase {
    std::string Keysym;
    std::vector<std::string> Modifiers;
    std::string Report;
};

TEST_F(Backend, KeysReachTheFormAsVirtualKeysWithTheirShiftState) {
    const std::vector<TKeyCase> cases = {
        {"a", {}, "key 65 0\n"},
        {"7", {}, "key 55 0\n"},
        {"F1", {}, "key 112 0\n"},
        {"F12", {}, "key 123 0\n"},
        {"KP_Add", {}, "key 107 0\n"},
        {"KP_Subtract", {}, "key 109 0\n"},
        {"equal", {}, "key 187 0\n"},
        {"minus", {}, "key 189 0\n"},
        {"BackSpace", {}, "key 8 0\n"},
        {"Tab", {}, "key 9 0\n"},
        {"Return", {}, "key 13 0\n"},
        {"KP_Enter", {}, "key 13 0\n"},
        {"Escape", {}, "key 27 0\n"},
        {"space", {}, "key 32 0\n"},
        {"Prior", {}, "key 33 0\n"},
        {"Next", {}, "key 34 0\n"},
        {"End", {}, "key 35 0\n"},
        {"Home", {}, "key 36 0\n"},
        {"Left", {}, "key 37 0\n"},
        {"Up", {}, "key 38 0\n"},
        {"Right", {}, "key 39 0\n"},
        {"Down", {}, "key 40 0\n"},
        {"Insert", {}, "key 45 0\n"},
        {"Delete", {}, "key 46 0\n"},
        {"KP_Up", {}, "key 38 0\n"},  // the keypad without Num Lock
        {"Menu", {}, "key 93 0\npopup\n"},
        {"F10", {"Shift_L"}, "key 16 1\nkey 121 1\npopup\n"},
        {"x", {"Alt_L"}, "key 18 2\nkey 88 2\n"},
        {"KP_Add", {"Control_L"}, "key 17 4\nkey 107 4\n"},
        {"Next", {"Control_R", "Shift_R"}, "key 17 4\nkey 16 5\nkey 34 5\n"},
    };
    std::string expected;
    for (const TKeyCase& key : cases) {
        x.Key(key.Keysym, key.Modifiers);
        expected += key.Report;
    }
    // The keys are checked as one unbroken run that begins at the focus line, so an extra report
    // between any two of them fails the test.
    ExpectReport("focus\n" + expected);
}

// SDL makes up a key-down for a modifier it finds held when the window gets focus; pressed for another
// window, it must not reach this one, while the keys that follow still carry it.
TEST_F(Backend, ModifierHeldWhileTheWindowGetsFocusIsNoKeyOfItsOwn) {
    ASSERT_TRUE(x.Focus(None));
    x.KeyDown("Control_L", true);
    ASSERT_TRUE(x.Focus(window));
    // The second focus must have arrived before a key is sent, or that key could be handled
    // without the held Ctrl.
    ExpectReport("focus\nfocus\n");
    x.Key("a");
    x.KeyDown("Control_L", false);
    x.Key("a");
    // No "key 17" may stand between the focus and the first key, which still carries Ctrl as 4;
    // after the release the same key reports 0.
    ExpectReport("focus\nfocus\nkey 65 4\nkey 65 0\n");
}

TEST_F(Backend, RightAltIsCtrlAltOnlyWhereTheLayoutMakesItAltGr) {
    x.Key("q", {"Alt_R"});
    ExpectReport("key 18 2\nkey 81 2\n");
    ASSERT_TRUE(x.SetKeyboardLayout("hu"));
    // In this layout the right Alt key yields another keysym, and the report becomes 6, Ctrl and
    // Alt together, the way Windows presents AltGr.
    x.Key("q", {"ISO_Level3_Shift"});
    ExpectReport("key 18 6\nkey 81 6\n");
}

TEST_F(Backend, AltF4ClosesTheWindowAndEndsTheProgram) {
    x.Key("F4", {"Alt_L"});
    EXPECT_EQ(probe->WaitExit(Timeout), 0);
}

TEST_F(Backend, CloseRequestOfTheWindowManagerEndsTheProgram) {
    x.RequestClose(window);
    EXPECT_EQ(probe->WaitExit(Timeout), 0);
}

TEST_F(Backend, MouseEventsCarryClientCoordinates) {
    MoveToClient(10, 20);
    ExpectReport("move 0 10 20 left=0\n");
    // X numbers the left button 1 and the right one 3, while the report has 0 and 1, followed by
    // the shift state and the position.
    x.Click(1);
    ExpectReport("down 0 0 10 20\n");
    x.Click(3);
    ExpectReport("down 1 0 10 20\npopup\n");
    x.Wheel(1);
    ExpectReport("wheel up\n");
    x.Wheel(-1);
    ExpectReport("wheel down\n");
}

TEST_F(Backend, SecondClickIsADoubleClickBeforeItsMouseDown) {
    MoveToClient(30, 40);
    x.Click(1);
    // Sent without waiting for the first click's report, since a double click needs both presses
    // close together in time.
    x.Click(1);
    ExpectReport("down 0 0 30 40\ndblclick\ndown 0 0 30 40\n");
}

TEST_F(Backend, DragKeepsReportingMovesOutsideTheWindow) {
    MoveToClient(5, 5);
    x.Button(1, true);
    // This is 15 pixels left of the client area and 50 below its height of 200; the held button
    // keeps the pointer's events coming to the window.
    MoveToClient(-15, 250);
    ExpectReport("move 0 -15 250 left=1\n");
    x.Button(1, false);
}

TEST(BackendErrors, ExceptionInCreationIsReportedAndTheWindowStillOpens) {
    TXSession x;
    TTempDir dir;
    // Starts its own session, because the fixture starts the probe without this variable.
    auto probe = x.Start(FOLIANTA_PROBE_BIN, dir.Path().string(), {{"PROBE_FAIL_CREATE", "1"}});
    EXPECT_NE(x.FindWindow("Folianta", Timeout), 0u);
    // Read without waiting, so the test relies on the message being written before the window
    // appears.
    EXPECT_EQ(probe->Stderr(), "error: probe cannot start.\n");
}

}  // namespace
}  // namespace e2e
