// The reader started on a small document: where its window opens, what it shows first, how it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>

#include "tests/Files.h"
#include "tests/e2e/XSession.h"

namespace e2e {
namespace {

constexpr Milliseconds Timeout = 10s;

// The 14-point Terminal cell, and the window for 80 columns, 25 text rows and the status line.
constexpr int CellWidth = 10;
constexpr int LineHeight = 18;
constexpr int Rows = 25;
constexpr int OuterWidth = 80 * CellWidth + 24;
constexpr int OuterHeight = (Rows + 1) * LineHeight + 47;
constexpr TGeometry ReaderClient{3 + 4, 11 + 27, OuterWidth - 8, OuterHeight - 31};
static_assert(ReaderClient.Width == 816 && ReaderClient.Height == 484);

// The status line in client coordinates: directly under the text rows, 80 cells wide.
constexpr int StatusTop = Rows * LineHeight + 12;
constexpr TGeometry StatusBand{11, StatusTop, 80 * CellWidth, LineHeight};
constexpr std::uint32_t Grey = 0x808080;
constexpr std::uint32_t White = 0xFFFFFF;

// White text on grey: nothing else, and both colours present.
bool ShowsStatusLine(const TImage& band) {
    bool grey = false, white = false;
    for (std::uint32_t pixel : band.Pixels) {
        if (pixel != Grey && pixel != White) return false;
        (pixel == Grey ? grey : white) = true;
    }
    return grey && white;
}

class Startup : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "text.dta", "#START\nThe first page of a small document.\nIts second line.\n");
        reader = x.Start(FOLIANTA_BIN, dir.Path().string());
        window = x.FindWindow("Folianta", Timeout);
        ASSERT_NE(window, 0u) << reader->Stderr();
    }

    TImage StatusLine() const {
        TGeometry client = x.Geometry(window);
        return x.Capture(
            {client.X + StatusBand.X, client.Y + StatusBand.Y, StatusBand.Width, StatusBand.Height});
    }
    bool WaitForStatusLine() const {
        if (WaitUntil([&] { return ShowsStatusLine(StatusLine()); }, Timeout)) return true;
        StatusLine().WritePng("Startup-status-line.png");
        return false;
    }

    TXSession x;
    TTempDir dir;
    std::unique_ptr<TProcess> reader;
    Window window = 0;
};

TEST_F(Startup, WindowOpensAtItsPlaceSizedForTheTextScreen) {
    EXPECT_EQ(x.Geometry(window), ReaderClient);
    EXPECT_TRUE(WaitForStatusLine());
}

TEST_F(Startup, CloseRequestEndsTheReaderWithExitCodeZero) {
    ASSERT_TRUE(WaitForStatusLine());
    x.RequestClose(window);
    EXPECT_EQ(reader->WaitExit(Timeout), 0);
    EXPECT_EQ(reader->Stderr(), "");
}

TEST_F(Startup, WindowDoesNotGrowWhenAskedToResize) {
    ASSERT_TRUE(WaitForStatusLine());
    x.Resize(window, ReaderClient.Width + 100, ReaderClient.Height + 100);
    EXPECT_TRUE(WaitUntil([&] { return x.Geometry(window) == ReaderClient; }, Timeout));
    EXPECT_TRUE(WaitForStatusLine());
}

// A termination signal ends the reader at once, also while its error box waits for a key: here the box
// that says there is no document.
TEST(StartupSignals, EndTheReaderWhileItsErrorBoxIsOpen) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TXSession x;
        TTempDir dir;
        std::unique_ptr<TProcess> reader = x.Start(FOLIANTA_BIN, dir.Path().string());
        ASSERT_NE(x.FindWindow("Folianta", Timeout), 0u) << reader->Stderr();
        reader->Signal(signal);
        EXPECT_EQ(reader->WaitExit(5s), 128 + signal) << strsignal(signal);
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

}  // namespace
}  // namespace e2e
