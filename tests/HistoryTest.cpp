/*
 * Drives a reader form with simulated keys and mouse events and checks how following links, F1 and
 * stepping back change the current page and the stack of saved page states. The fixture loads one
 * small document, so link indexes and line numbers in the tests refer to its START page. A saved
 * state holds page name, selected link and top line; it is pushed on leaving a page and popped on
 * going back. Going back with an empty stack closes the form.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Fixture.h"

namespace {

std::string Filler(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// START: links 0-2 on line 0, link 3 on line 1, an empty label on line 2, link 5 on line 40.
const std::string Document =
    "#START\n"
    "{Alpha\\A} {Beta\\B} {Help\\help}\n"
    "  {Gone\\NOSUCH}\n"
    "x{\\B} y\n" +
    Filler(3, 39) +
    "{Far\\B}\n"
    "#A\n"
    "{Back\\START}\n"
    "#B\n"
    "{Start\\START}\n"
    "#HELP\n"
    "help text\n"
    "#help\n"
    "{Upper help\\HELP}\n";

class History : public ReaderTest {
protected:
    void SetUp() override {
        Start(Document);
        // The tests pick links by index, so a wrong count stops them here. The link with the empty
        // label counts too.
        ASSERT_EQ(form->Links.size(), 6u);
    }
    void Key(WORD key, TShiftState shift = 0) { form->KeyDown(key, shift); }
    std::string Page() const { return form->CurrentPage.Name.str(); }
    void DoubleClickAt(int column, int row) {
        // The text grid starts 12 pixels in from the left and top; the extra pixel lands inside
        // the cell instead of on its edge. The move must come first, because the double-click
        // carries no position of its own.
        form->MouseMove(0, 12 + column * form->CharWidth + 1, 12 + row * form->LineHeight + 1);
        form->DblClick();
    }
};

TEST_F(History, EnterThenEscRestoresLinkAndTopLine) {
    form->SelectedLink = 3;
    form->TopLine = 10;
    // TopLine is set directly, so the screen lines are refilled to match before the page is left.
    form->RefillScreen();
    Key(VK_RETURN, ssAlt);
    EXPECT_EQ(Page(), "NOSUCH");
    EXPECT_EQ(form->History, (std::vector<TPageState>{{"START", 3, 10}}));

    Key(VK_ESCAPE);
    EXPECT_EQ(Page(), "START");
    EXPECT_EQ(form->SelectedLink, 3);
    EXPECT_EQ(form->TopLine, 10);
    EXPECT_EQ(form->ScreenLines.front(), form->PageLines[10]);
    EXPECT_TRUE(form->History.empty());
}

TEST_F(History, F1OpensHelpUnlessOnHelp) {
    // Page names are case-sensitive: "help" is not the help page, so F1 still opens "HELP" and
    // saves one state.
    form->LoadPage("help");
    Key(VK_F1);
    EXPECT_EQ(Page(), "HELP");
    EXPECT_EQ(form->History.size(), 1u);
    Key(VK_F1, ssAlt);  // on HELP: nothing pushed, nothing loaded
    EXPECT_EQ(form->History.size(), 1u);
    Key(VK_BACK, ssShift);
    EXPECT_EQ(Page(), "help");
    EXPECT_TRUE(form->History.empty());
}

TEST_F(History, CycleLeavesOneEntryPerStepAndTheLastBackStepCloses) {
    Key(VK_RIGHT);
    Key(VK_RETURN);  // START -> B
    Key(VK_RETURN);  // B -> START
    // A page opened through a link starts with link 0 selected, so Beta has to be selected again.
    Key(VK_RIGHT);
    Key(VK_RETURN);  // START -> B
    EXPECT_EQ(form->History.size(), 3u);
    for (const char* expected : {"START", "B", "START"}) {
        Key(VK_ESCAPE);
        EXPECT_EQ(Page(), expected);
    }
    EXPECT_EQ(host.CloseRequests, 0);
    Key(VK_ESCAPE);
    EXPECT_EQ(host.CloseRequests, 1);
    EXPECT_TRUE(form->Closed());
}

TEST_F(History, EnterOnAPageWithoutLinksDoesNothing) {
    form->LoadPage("HELP");
    form->History.clear();
    Key(VK_RETURN);
    EXPECT_EQ(Page(), "HELP");
    EXPECT_TRUE(form->History.empty());
}

TEST_F(History, UnknownTargetGivesAnEmptyPageThatIsSavedAndRestored) {
    form->SelectedLink = 3;
    Key(VK_RETURN);
    EXPECT_TRUE(form->PageLines.empty());
    Key(VK_F1);
    EXPECT_EQ(form->History.back(), (TPageState{"NOSUCH", 0, 0}));
    Key(VK_ESCAPE);
    EXPECT_EQ(Page(), "NOSUCH");
    EXPECT_TRUE(form->PageLines.empty());
    // An unknown target is an ordinary empty page, unlike a document file that cannot be read,
    // which is reported.
    EXPECT_TRUE(host.Errors.empty());
}

struct ClickCase {
    const char* name;
    int column;
    int row;
    const char* opened;  // nullptr: nothing happens
};

class DoubleClick : public History, public testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClick, FollowsTheLabelUnderThePointer) {
    const ClickCase& c = GetParam();
    // A selection other than the default 0 shows that a hit saves the old selection and a miss
    // leaves it alone.
    form->SelectedLink = 1;
    DoubleClickAt(c.column, c.row);
    if (c.opened) {
        EXPECT_EQ(Page(), c.opened);
        // The entry keeps the link selected before the double-click.
        EXPECT_EQ(form->History, (std::vector<TPageState>{{"START", 1, 0}}));
    } else {
        EXPECT_EQ(Page(), "START");
        EXPECT_TRUE(form->History.empty());
        EXPECT_EQ(form->SelectedLink, 1);
    }
}

// Row 0 shows "Alpha Beta Help": Alpha covers columns 0 to 4, column 5 is the gap and Beta starts
// at 6. The names become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, DoubleClick,
                         testing::Values(ClickCase{"FirstCellOfLabel", 0, 0, "A"},
                                         ClickCase{"LastCellOfLabel", 4, 0, "A"},
                                         ClickCase{"OneCellRightOfLabel", 5, 0, nullptr},
                                         ClickCase{"OtherLinkOnTheRow", 6, 0, "B"},
                                         ClickCase{"BesideAnIndentedLabel", 1, 1, nullptr},
                                         ClickCase{"IndentedLabel", 2, 1, "NOSUCH"},
                                         ClickCase{"EmptyLabelIsNeverHit", 1, 2, nullptr},
                                         ClickCase{"RowWithoutLinks", 0, 5, nullptr}),
                         [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(History, PointerLessThanACellLeftOfTheGridCountsAsColumnZero) {
    form->MouseMove(0, 12 - form->CharWidth + 1, 12 + 1);
    // The stored position is relative to the grid, hence negative here. Division truncating toward
    // zero still gives column 0, where rounding down would give -1.
    EXPECT_EQ(form->MousePos.X, -form->CharWidth + 1);
    form->DblClick();
    EXPECT_EQ(Page(), "A");
}

TEST_F(History, EveryContextMenuRequestGoesBackOneStep) {
    Key(VK_RETURN);
    Key(VK_RETURN);
    ASSERT_EQ(form->History.size(), 2u);
    form->MouseDown(TMouseButton::mbRight, 0, 100, 100);
    form->MouseUp(TMouseButton::mbRight, 0, 100, 100);
    EXPECT_EQ(Page(), "A");
    form->MouseUp(TMouseButton::mbRight, 0, 100, -5);  // over the title bar: no request
    EXPECT_EQ(Page(), "A");
    form->KeyDown(VK_APPS, 0);
    EXPECT_EQ(Page(), "START");
    form->KeyDown(VK_F10, ssShift);
    // The two earlier requests emptied the history, so this one closes the form.
    EXPECT_TRUE(form->Closed());
}

TEST_F(History, APageThatFailsToLoadIsReportedAndTheReaderGoesOn) {
    // The form is already showing START; removing the file makes the next page load fail.
    std::filesystem::remove(DocumentPath());
    Key(VK_RETURN);
    EXPECT_EQ(host.Errors, std::vector<std::string>{"File not found."});
    EXPECT_EQ(form->History.size(), 1u);
    EXPECT_EQ(Page(), "A");
    EXPECT_TRUE(form->Links.empty());
    EXPECT_EQ(form->ScreenLines.size(), 25u);
    // The failed page has no links, so moving and pressing Enter must neither crash nor save
    // another state.
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(form->History.size(), 1u);
}

}  // namespace
