/*
 * Turns screenshots of the reader into a text grid and builds documents whose rows can be
 * recognised in it. CodedPage writes each line's number as blocks and LineAt reads the same bits
 * back from the cell centres, so the two must keep the same layout. Start, or a derived fixture in
 * its place, must set the window before anything is captured or the pointer is moved. The waiting
 * methods then test fresh screenshots until the expected picture appears or time runs out.
 */
#include "tests/e2e/ReaderFixture.h"

#include <algorithm>

#include "tests/Files.h"

namespace e2e {
namespace {

constexpr char FullBlock = '\xDB';  // code page 852
constexpr int LineNumberBits = 7;

}  // namespace

std::set<std::uint32_t> TTextScreen::Colors(int column, int row, int count, int bottomRowsLeftOut) const {
    int left = GridMargin + column * cell_.Width;
    int top = GridMargin + row * cell_.Height;
    int right = left + count * cell_.Width;
    int bottom = top + cell_.Height - bottomRowsLeftOut;
    // A run reaching outside the screenshot gives the empty set, which matches no expected pair of
    // colours, so Selected and Unselected answer false.
    if (left < 0 || top < 0 || right > image_.Width || bottom > image_.Height) return {};
    std::set<std::uint32_t> colors;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) colors.insert(image_.At(x, y));
    }
    return colors;
}

std::uint32_t TTextScreen::Centre(int column, int row) const {
    int x = GridMargin + column * cell_.Width + cell_.Width / 2;
    int y = GridMargin + row * cell_.Height + cell_.Height / 2;
    if (x >= image_.Width || y >= image_.Height) return 0xFF000000;  // no colour of the screen
    return image_.At(x, y);
}

bool TTextScreen::Selected(int column, int row, int count, int bottomRowsLeftOut) const {
    return Colors(column, row, count, bottomRowsLeftOut) == std::set<std::uint32_t>{rgb::Blue, rgb::White};
}

bool TTextScreen::Unselected(int column, int row, int count, std::uint32_t background,
                             int bottomRowsLeftOut) const {
    return Colors(column, row, count, bottomRowsLeftOut) == std::set<std::uint32_t>{background, rgb::Yellow};
}

bool TTextScreen::ShowsStatusLine() const {
    int left = GridMargin - 1, top = GridMargin + rows_ * cell_.Height;
    int right = left + 80 * cell_.Width, bottom = top + cell_.Height;
    if (right > image_.Width || bottom > image_.Height) return false;
    std::set<std::uint32_t> colors;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) colors.insert(image_.At(x, y));
    }
    // Both colours must be present and no other, so a bar without its text does not count.
    return colors == std::set<std::uint32_t>{rgb::Grey, rgb::White};
}

int TTextScreen::LineAt(int row, std::uint32_t pageColor) const {
    if (Centre(0, row) != pageColor) return -1;
    int line = 0;
    for (int bit = 0; bit < LineNumberBits; ++bit) {
        if (Centre(1 + bit, row) == pageColor) line |= 1 << bit;
    }
    return line;
}

std::string CodedPage(const std::string& name, char colorCode, int lineCount,
                      const std::vector<TCodedLink>& links) {
    std::string page = "#" + name + "\n";
    for (int line = 0; line < lineCount; ++line) {
        std::string text = std::string("^") + colorCode + FullBlock;
        for (int bit = 0; bit < LineNumberBits; ++bit) text += line >> bit & 1 ? FullBlock : ' ';
        text += "^G";
        int column = 1 + LineNumberBits;
        for (const TCodedLink& link : links) {
            if (link.Line != line) continue;
            // The column counts cells on screen, not bytes, as braces and target take none. After
            // "Two" at column 10 it is 13, so a link at 20 gets 7 spaces; a link whose column is
            // already passed follows without a gap.
            text += std::string(std::max(link.Column - column, 0), ' ');
            text += "{" + link.Label + "\\" + link.Target + "}";
            column = std::max(link.Column, column) + static_cast<int>(link.Label.size());
        }
        page += text + "\n";
    }
    return page;
}

// A failed assertion leaves only this method, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
void ReaderTest::Start(const std::string& document) {
    WriteFile(dir / "text.dta", document);
    reader = x.Start(FOLIANTA_BIN, dir.Path().string());
    window = x.FindWindow("Folianta", ReaderTimeout);
    ASSERT_NE(window, 0u) << reader->Stderr();
    ASSERT_TRUE(x.Focus(window));
    ASSERT_TRUE(WaitForScreen([](const TTextScreen& screen) { return screen.ShowsStatusLine(); }))
        << reader->Stderr();
}

TTextScreen ReaderTest::Screen() const {
    return TTextScreen(x.Capture(x.Geometry(window)), cell, rows);
}

bool ReaderTest::WaitForScreen(const std::function<bool(const TTextScreen&)>& condition) {
    if (WaitUntil([&] { return condition(Screen()); }, ReaderTimeout)) return true;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, which would be taken for directories in the
    // file name.
    std::replace(name.begin(), name.end(), '/', '_');
    Screen().Image().WritePng(name + ".png");
    return false;
}

bool ReaderTest::WaitForInputHandled(const TCodedLink& selected, const TCodedLink& next) {
    auto shows = [](const TCodedLink& link) {
        return [link](const TTextScreen& screen) {
            return screen.Selected(link.Column, link.Line, static_cast<int>(link.Label.size()));
        };
    };
    // The first link is already selected before the keys are sent, so waiting for it alone would
    // succeed at once and prove nothing.
    x.Key("Right");
    if (!WaitForScreen(shows(next))) return false;
    x.Key("Left");
    return WaitForScreen(shows(selected));
}

void ReaderTest::MoveToClient(int x0, int y0) const {
    TGeometry client = x.Geometry(window);
    x.MoveTo(client.X + x0, client.Y + y0);
}

void ReaderTest::MoveToCell(int column, int row) const {
    MoveToClient(GridMargin + column * cell.Width + cell.Width / 2,
                 GridMargin + row * cell.Height + cell.Height / 2);
}

}  // namespace e2e
