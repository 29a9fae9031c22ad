// Links under real input: the selected link of the demo document, following links by key and by
// double-click, and the ways back, which end the reader on the start page.
#include <cstdlib>
#include <string_view>

#include "tests/Files.h"
#include "tests/e2e/ReaderFixture.h"

namespace e2e {
namespace {

// The cells of a link label: its first column and its length.
struct TLabelCells {
    int Column = 0;
    int Length = 0;
};

// The labels of a body line, read as the reader shows it: a colour code "^x" takes no cell, nor a "{"
// that opens no link; a link "{label\target}" shows only its label.
std::vector<TLabelCells> LabelsOf(std::string_view line) {
    std::vector<TLabelCells> labels;
    int column = 0;
    for (size_t i = 0; i < line.size();) {
        bool link = line[i] == '{' && line.find('\\', i) != std::string_view::npos;
        if (!link && (line[i] == '^' || line[i] == '{')) {
            i += 2;
        } else if (link) {
            size_t slash = line.find('\\', i);
            int length = static_cast<int>(slash - i - 1);
            labels.push_back({column, length});
            column += length;
            size_t close = line.find('}', slash);
            i = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            ++column;
            ++i;
        }
    }
    return labels;
}

// The body lines of a page of a plain document.
std::vector<std::string> PageLines(const std::string& document, const std::string& name) {
    std::istringstream in(document);
    std::vector<std::string> lines;
    bool inPage = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') {
            if (inPage) break;
            inPage = line.substr(1, line.find(' ') - 1) == name;
        } else if (inPage) {
            lines.push_back(line);
        }
    }
    return lines;
}

class DemoDocument : public ReaderTest {};

// With FOLIANTA_SCREENSHOT_DIR set, also writes the screen as screenshot.png into that directory.
TEST_F(DemoDocument, StartPageShowsItsFirstLinkSelected) {
    std::string document = ReadFile(FOLIANTA_DEMO_DIR "/text.dta");
    ASSERT_FALSE(document.empty());
    std::vector<std::string> lines = PageLines(document, "START");
    int row = 0;
    std::vector<TLabelCells> labels;
    while (row < static_cast<int>(lines.size()) && (labels = LabelsOf(lines[row])).empty()) ++row;
    ASSERT_LT(row, StartRows) << "the demo's start page shows no link on its first screen";
    ASSERT_GE(labels.size(), 2u) << "the demo's first link line has a single link";

    ASSERT_NO_FATAL_FAILURE(Start(document));
    const TLabelCells first = labels[0], second = labels[1];
    EXPECT_TRUE(WaitForScreen([&](const TTextScreen& screen) {
        return screen.Selected(first.Column, row, first.Length) &&
               screen.Colors(second.Column, row, 1) == std::set<std::uint32_t>{rgb::Black, rgb::Yellow};
    })) << "first link at column "
        << first.Column << ", row " << row;

    if (const char* shots = std::getenv("FOLIANTA_SCREENSHOT_DIR")) {
        std::string path = std::string(shots) + "/screenshot.png";
        EXPECT_TRUE(Screen().Image().WritePng(path)) << path;
    }
}

// A start page in light red with two links in its first line, and the pages they lead to, each in a
// colour of its own.
const TCodedLink ToTwo{0, 10, "Two", "TWO"};
const TCodedLink ToThree{0, 20, "Three", "THREE"};
const std::string LinkedDocument = CodedPage("START", 'L', 3, {ToTwo, ToThree}) + CodedPage("TWO", 'J', 3) +
                                   CodedPage("THREE", 'M', 3) + CodedPage("HELP", 'K', 3);

class Links : public ReaderTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(LinkedDocument)); }

    // The page on screen, told by the colour of its mark in row 0.
    bool WaitForPage(std::uint32_t color) {
        return WaitForScreen([color](const TTextScreen& screen) { return screen.LineAt(0, color) == 0; });
    }
    bool WaitForSelected(const TCodedLink& link) {
        return WaitForScreen([&](const TTextScreen& screen) {
            return screen.Selected(link.Column, link.Line, static_cast<int>(link.Label.size()));
        });
    }
};

TEST_F(Links, EnterFollowsTheSelectedLinkAndEscapeReturnsToIt) {
    x.Key("Right");
    ASSERT_TRUE(WaitForSelected(ToThree));
    x.Key("Return");
    EXPECT_TRUE(WaitForPage(rgb::LightMagenta));
    x.Key("Escape");
    EXPECT_TRUE(WaitForScreen([](const TTextScreen& screen) {
        return screen.LineAt(0, rgb::LightRed) == 0 && screen.Selected(20, 0, 5) &&
               screen.Unselected(10, 0, 3);
    }));
    x.Key("F1");
    EXPECT_TRUE(WaitForPage(rgb::LightCyan));
    x.Key("Escape");
    EXPECT_TRUE(WaitForPage(rgb::LightRed));
    EXPECT_TRUE(reader->Running());
}

TEST_F(Links, DoubleClickFollowsTheLabelUnderThePointerOnly) {
    // Next to the label's last cell, then on it.
    MoveToCell(ToTwo.Column + 3, 0);
    ASSERT_TRUE(WaitForInputHandled(ToTwo, ToThree));
    x.Click(1);
    x.Click(1);
    MoveToCell(ToTwo.Column + 2, 0);
    ASSERT_TRUE(WaitForInputHandled(ToTwo, ToThree)) << "the first double-click left the start page";
    x.Click(1);
    x.Click(1);
    EXPECT_TRUE(WaitForPage(rgb::LightGreen));
    // One page back is the start page, and the next step back ends the reader.
    x.Key("Escape");
    EXPECT_TRUE(WaitForPage(rgb::LightRed));
    x.Key("Escape");
    EXPECT_EQ(reader->WaitExit(ReaderTimeout), 0);
}

// The three ways back: each returns to the page before, and on the start page ends the reader.
enum class TWayBack { Escape, BackSpace, RightClick };

const char* NameOf(TWayBack way) {
    switch (way) {
        case TWayBack::Escape:
            return "Escape";
        case TWayBack::BackSpace:
            return "BackSpace";
        case TWayBack::RightClick:
            return "RightClick";
    }
    return "?";
}

void PrintTo(TWayBack way, std::ostream* out) {
    *out << NameOf(way);
}

class WaysBack : public Links, public testing::WithParamInterface<TWayBack> {
protected:
    void GoBack() {
        switch (GetParam()) {
            case TWayBack::Escape:
                x.Key("Escape");
                break;
            case TWayBack::BackSpace:
                x.Key("BackSpace");
                break;
            case TWayBack::RightClick:
                MoveToClient(400, 300);
                x.Click(3);
                break;
        }
    }
};

TEST_P(WaysBack, ReturnToThePreviousPageAndEndTheReaderOnTheStartPage) {
    x.Key("Return");
    ASSERT_TRUE(WaitForPage(rgb::LightGreen));
    GoBack();
    EXPECT_TRUE(WaitForPage(rgb::LightRed));
    GoBack();
    EXPECT_EQ(reader->WaitExit(ReaderTimeout), 0);
    EXPECT_EQ(reader->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Reader, WaysBack,
                         testing::Values(TWayBack::Escape, TWayBack::BackSpace, TWayBack::RightClick),
                         [](const testing::TestParamInfo<TWayBack>& info) {
                             return std::string(NameOf(info.param));
                         });

}  // namespace
}  // namespace e2e
