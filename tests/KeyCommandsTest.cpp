/*
 * Presses keys on a form showing a thirty-line page and checks what changes: font size, row count,
 * window size, current page, visible lines and painted pixels. The form and its host come from the
 * fixture, and the host's counters tell whether a press led to a close request or a change of
 * bounds. The later tests set the rows from a terminal's size instead, and compare the outcome
 * with that of the row keys.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Fixture.h"
#include "Pixels.h"
#include "nav/RowBounds.h"

namespace {

std::string Page(int lines) {
    std::string text = "#START\n{Help\\HELP}\n";
    for (int i = 1; i < lines; ++i) text += "line " + std::to_string(i) + "\n";
    return text + "#HELP\nhelp\n";
}

// GoogleTest builds a new fixture for each test, so every test begins on START with 14 points and
// 25 rows, the values from which the expected numbers below are counted.
class KeyCommands : public ReaderTest {
protected:
    void SetUp() override { Start(Page(30)); }
    int FontSize() const { return form->Canvas->Font.Size; }
};

TEST_F(KeyCommands, ModifiersAreTestedByEquality) {
    struct Case {
        WORD key;
        TShiftState shift;
        int fontChange;
        int rowChange;
    };
    for (auto [key, shift, fontChange, rowChange] : {
             Case{VK_ADD, 0, 1, 0},
             Case{VK_ADD, ssCtrl, 0, 1},
             Case{VK_SUBTRACT, 0, -1, 0},
             Case{VK_SUBTRACT, ssCtrl, 0, -1},
             Case{VK_ADD, ssShift, 0, 0},
             Case{VK_ADD, ssCtrl | ssShift, 0, 0},
             Case{VK_ADD, ssAlt, 0, 0},
             Case{VK_SUBTRACT, ssAlt, 0, 0},
             Case{VK_ADD, ssCtrl | ssAlt, 0, 0},  // AltGr
             Case{VK_OEM_PLUS, 0, 0, 0},
             Case{VK_OEM_PLUS, ssCtrl, 0, 0},
             Case{VK_OEM_MINUS, 0, 0, 0},
             Case{VK_OEM_MINUS, ssCtrl, 0, 0},
         }) {
        // All cases run on the same form and earlier changes stay in effect, so each case is
        // measured against the values just before its key.
        int size = FontSize(), rows = form->RowCount;
        form->KeyDown(key, shift);
        EXPECT_EQ(FontSize() - size, fontChange) << key << "/" << int(shift);
        EXPECT_EQ(form->RowCount - rows, rowChange) << key << "/" << int(shift);
    }
}

TEST_F(KeyCommands, AltXAloneCloses) {
    // The cast makes every element an int; a braced list in a range-for needs a single type.
    for (TShiftState shift : {0, ssAlt | ssShift, ssCtrl | ssAlt, int(ssCtrl)}) {
        form->KeyDown('X', shift);
        EXPECT_FALSE(form->Closed()) << int(shift);
    }
    form->KeyDown('X', ssAlt);
    EXPECT_TRUE(form->Closed());
    // A count of 1 also shows that none of the four combinations in the loop asked the host to
    // close.
    EXPECT_EQ(host.CloseRequests, 1);
}

TEST_F(KeyCommands, KeysWithoutATestActWithAnyModifiers) {
    form->KeyDown(VK_RETURN, ssCtrl);
    EXPECT_EQ(form->CurrentPage.Name, "HELP");
    // Going back to START matters for the F1 check: from HELP it would pass even if F1 did
    // nothing.
    form->KeyDown(VK_BACK, ssShift);
    EXPECT_EQ(form->CurrentPage.Name, "START");
    form->KeyDown(VK_F1, ssAlt);
    EXPECT_EQ(form->CurrentPage.Name, "HELP");
}

TEST_F(KeyCommands, EveryKeyRecordsTheView) {
    form->SelectedLink = 0;
    // Set directly, without a key, so the 3 expected in CurrentPage is the top line that stood
    // when Home was pressed.
    form->TopLine = 3;
    form->KeyDown(VK_HOME, 0);
    EXPECT_EQ(form->CurrentPage, (TPageState{"START", 0, 3}));
}

TEST_F(KeyCommands, FontSizeStopsAt11) {
    form->KeyDown(VK_SUBTRACT, 0);
    form->KeyDown(VK_SUBTRACT, 0);
    ASSERT_EQ(FontSize(), 12);
    form->KeyDown(VK_SUBTRACT, 0);
    EXPECT_EQ(FontSize(), 11);
    // At the limit the press must not even reach the window's bounds, which an unchanged font size
    // alone would not show.
    int changes = host.BoundsChanges;
    form->KeyDown(VK_SUBTRACT, 0);
    EXPECT_EQ(FontSize(), 11);
    EXPECT_EQ(host.BoundsChanges, changes);
    // One press up gives 12 at once, so the press refused at 11 left nothing to undo.
    form->KeyDown(VK_ADD, 0);
    EXPECT_EQ(FontSize(), 12);
}

TEST_F(KeyCommands, RowCountStopsAt20) {
    for (int i = 0; i < 4; ++i) form->KeyDown(VK_SUBTRACT, ssCtrl);
    ASSERT_EQ(form->RowCount, 21);
    form->KeyDown(VK_SUBTRACT, ssCtrl);
    EXPECT_EQ(form->RowCount, 20);
    form->KeyDown(VK_SUBTRACT, ssCtrl);
    EXPECT_EQ(form->RowCount, 20);
    form->KeyDown(VK_ADD, ssCtrl);
    EXPECT_EQ(form->RowCount, 21);
}

TEST_F(KeyCommands, ResizingFollowsTheFormulaAndKeepsTheView) {
    form->TopLine = 2;
    form->SelectedLink = 0;
    form->RefillScreen();
    form->KeyDown(VK_ADD, 0);  // 15 points: the 20 x 10 strike
    EXPECT_EQ(form->CharWidth, 10);
    EXPECT_EQ(form->LineHeight, 20);
    EXPECT_EQ(form->Width(), 80 * 10 + 24);
    // The 26 is 25 text rows plus the status line, giving 26 * 20 + 47 = 567. A further row adds
    // one line height and leaves the width alone.
    EXPECT_EQ(form->Height(), 26 * 20 + 47);
    EXPECT_EQ((TPoint{form->Left(), form->Top()}), (TPoint{3, 11}));
    EXPECT_EQ(form->ScreenLines.size(), 25u);

    form->KeyDown(VK_ADD, ssCtrl);
    EXPECT_EQ(form->Height(), 27 * 20 + 47);
    EXPECT_EQ(form->Width(), 80 * 10 + 24);
    EXPECT_EQ(form->TopLine, 2);
    EXPECT_EQ(form->SelectedLink, 0);
    EXPECT_EQ(form->ScreenLines.size(), 26u);  // 30 lines from line 2: 28 left, 26 shown

    form->KeyDown(VK_ADD, ssCtrl);
    form->KeyDown(VK_ADD, ssCtrl);
    form->KeyDown(VK_ADD, ssCtrl);
    EXPECT_EQ(form->ScreenLines.size(), 28u);  // the page ends: no more lines to show

    // The whole picture was erased and painted anew: the status line sits under the last row.
    TTerminalFace face = TerminalFaceForPointSize(15);
    EXPECT_TRUE(CellShows(*form->Canvas, 11, 29 * 20 + 12, face, 'A', clWhite, form->Palette[8]));
}

TEST_F(KeyCommands, BackRestoresTheStoredTopLineAfterFewerRows) {
    form->TopLine = 5;
    form->RefillScreen();
    form->KeyDown(VK_F1, 0);
    form->KeyDown(VK_SUBTRACT, ssCtrl);
    form->KeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(form->TopLine, 5);
    EXPECT_EQ(form->ScreenLines.size(), 24u);
}

// One screen row goes to the status line, so the result is the smaller of the chosen rows and
// screenRows - 1, but at least 20: 30 chosen on 28 rows gives 27, and 25 chosen on 5 gives 20.
TEST(RowFitting, TheChosenRowsWithinTheRoomAndTheKeysBounds) {
    struct Case {
        int chosen;
        int screenRows;
        int rows;
    };
    for (auto [chosen, screenRows, rows] : {
             Case{25, 26, 25},  // the status line under 25 rows
             Case{25, 40, 25},
             Case{25, 25, 24},  // the Linux console
             Case{25, 24, 23},  // a terminal emulator's default
             Case{25, 21, 20},
             Case{25, 20, 20},  // no room even for the fewest: too small
             Case{25, 5, 20},
             Case{30, 31, 30},
             Case{30, 28, 27},
             Case{20, 40, 20},
         })
        EXPECT_EQ(FittedRowCount(chosen, screenRows), rows) << chosen << " chosen, " << screenRows << " rows";
}

// A terminal's size sets the rows through the path the row keys take: the window formula, the refill
// from the same TopLine, the whole picture painted anew.
TEST_F(KeyCommands, ATerminalsRowsChangeTheRowsAsTheRowKeysDo) {
    form->TopLine = 3;
    form->RefillScreen();
    form->FitToRows(24);
    EXPECT_EQ(form->RowCount, 23);
    EXPECT_EQ(form->TopLine, 3);
    EXPECT_EQ(form->SelectedLink, 0);
    EXPECT_EQ(form->ScreenLines.size(), 23u);
    EXPECT_EQ(form->TextGrid(), (TTextGrid{80, 24}));
    // The smallest grid is the 20 rows at which the keys stop, plus the status line.
    EXPECT_EQ(form->SmallestTextGrid(), (TTextGrid{80, 21}));

    // Declared before the form that is built on it, the host is destroyed after it.
    THeadlessHost keysHost;
    TForm1 keys(keysHost);
    keys.Document = form->Document;
    keys.Create();
    keys.TopLine = 3;
    keys.RefillScreen();
    // Two presses take this form from 25 to 23 rows, the count that FitToRows(24) gave the other.
    keys.KeyDown(VK_SUBTRACT, ssCtrl);
    keys.KeyDown(VK_SUBTRACT, ssCtrl);
    EXPECT_EQ((TPoint{keys.Width(), keys.Height()}), (TPoint{form->Width(), form->Height()}));
    const TCanvas &fitted = *form->Canvas, &byKeys = *keys.Canvas;
    EXPECT_TRUE(
        std::equal(fitted.Pixels(), fitted.Pixels() + fitted.Width() * fitted.Height(), byKeys.Pixels()))
        << "the pixels after the fit and after the row keys";
}

TEST_F(KeyCommands, ATerminalGivesBackTheRowsTheKeysChoseLast) {
    auto fit = [&](int screenRows) {
        form->FitToRows(screenRows);
        return form->RowCount;
    };
    EXPECT_EQ(fit(40), 25);  // no more than at start
    EXPECT_EQ(fit(22), 21);
    // Fitting to 22 screen rows lowered only the rows in use; the choice of 25 was kept and
    // returns with the room.
    EXPECT_EQ(fit(40), 25);
    int changes = host.BoundsChanges;
    EXPECT_EQ(fit(30), 25);
    EXPECT_EQ(host.BoundsChanges, changes) << "a size with room for the same rows resizes nothing";

    // The keys choose within the room there is: a row more than the terminal holds is none.
    fit(24);
    // The key counts from the 23 rows shown, not from the 25 chosen before. The resulting 22
    // becomes the new choice, so the larger terminal brings back 22.
    form->KeyDown(VK_SUBTRACT, ssCtrl);
    EXPECT_EQ(form->RowCount, 22);
    EXPECT_EQ(fit(40), 22);
    fit(24);
    form->KeyDown(VK_ADD, ssCtrl);
    EXPECT_EQ(form->RowCount, 23);
    // On 24 screen rows 23 is the most that fits. This press changes neither the rows nor the
    // choice, or the fit to 40 would give 24.
    form->KeyDown(VK_ADD, ssCtrl);
    EXPECT_EQ(form->RowCount, 23);
    EXPECT_EQ(fit(40), 23);
    form->KeyDown(VK_ADD, ssCtrl);
    EXPECT_EQ(form->RowCount, 24);
    EXPECT_EQ(fit(5), 20);  // too small, but never fewer rows than the keys allow
    EXPECT_EQ(fit(40), 24);
}

}  // namespace
