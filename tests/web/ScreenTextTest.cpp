// The screen's text, which the browser's page gives a screen reader, against the model: every row is
// what the row shows of its line, the selected link's label is found where the row shows it, and the
// status line comes last.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "../Files.h"
#include "model/ShownLine.h"
#include "screen/Geometry.h"
#include "shell/Unit1.h"
#include "store/PageIndex.h"
#include "store/Utf8.h"
#include "vcl/HeadlessCellHost.h"
#include "vcl/ScreenText.h"

namespace {

// A page taller than the screen with one link line at its top, a label that ends in a blank at the end
// of its row, and control bytes, which the screen shows as symbols (byte 0 as a blank).
std::string SmallDocument() {
    std::string document = "#START Start\r\n  {First\\NEXT} and {blank at the end \\NEXT}\r\n";
    document += std::string("\x01\x02 symbols \x00 ^Bgreen  \r\n", 24);
    for (int line = 3; line <= 40; ++line) document += "line " + std::to_string(line) + "\r\n";
    return document + "#NEXT Next\r\nThe second page.\r\n";
}

class ScreenTextOfTheReader : public testing::Test {
protected:
    void Start(std::string_view document) {
        WriteFile(dir / DataFileName, document);
        form = std::make_unique<TForm1>(host);
        host.Grid.Follow(*form);
        form->Document = DocumentFilesFor(dir / DataFileName);
        form->Create();
        form->Expose();
    }

    // The text the model gives: each screen line as its row shows it, without the blanks after its last
    // character or the selected label.
    TScreenText ModelText() const {
        TScreenText text;
        bool anySelected = !form->Links.empty();
        for (int row = 0; row < form->RowCount; ++row) {
            std::string& shown = text.Rows.emplace_back();
            if (row >= static_cast<int>(form->ScreenLines.size())) continue;
            bool selectedHere = anySelected && form->Links[form->SelectedLink].Line == form->TopLine + row;
            int selectedCol = selectedHere ? form->Links[form->SelectedLink].Col : 0;
            TShownLine line = ShowLine(form->ScreenLines[row], selectedCol);
            int end = 0;
            for (int column = 0; column < static_cast<int>(line.Cells.size()); ++column) {
                const TShownCell& cell = line.Cells[column];
                bool selected = selectedHere && cell.Link >= 0 && line.Links[cell.Link].Col == selectedCol;
                if (selected && text.SelectedRow == -1) text.SelectedRow = row, text.SelectedColumn = column;
                if (selected) ++text.SelectedLength;
                if (kCodePage852[cell.Char] != U' ' || selected) end = column + 1;
            }
            for (int column = 0; column < end; ++column)
                shown += ShownUtf8(std::string(1, static_cast<char>(line.Cells[column].Char)));
        }
        text.Rows.push_back(ShownUtf8(StatusText));
        return text;
    }

    void ExpectTextIsTheModels(const char* step) {
        SCOPED_TRACE(step);
        TScreenText text = ScreenTextOf(host.Grid), model = ModelText();
        EXPECT_EQ(text.Rows, model.Rows);
        EXPECT_EQ(std::tie(text.SelectedRow, text.SelectedColumn, text.SelectedLength),
                  std::tie(model.SelectedRow, model.SelectedColumn, model.SelectedLength));
    }

    TTempDir dir;
    TCellHost host;
    std::unique_ptr<TForm1> form;
};

struct TStep {
    const char* Name;
    WORD Key;  // 0 for a wheel notch towards the user
    TShiftState Shift = 0;
};

TEST_F(ScreenTextOfTheReader, IsTheModelsAfterEveryStepOnTheDemo) {
    Start(ReadFile(FOLIANTA_DEMO_DTA));
    ExpectTextIsTheModels("start");
    EXPECT_EQ(ScreenTextOf(host.Grid).Rows.back(),
              "ALT+X-Kilépés  +/- Font méret  Ctrl +/- Sorok száma          Folianta by Tamrisk");
    const TStep steps[] = {
        {"Down", VK_DOWN},
        {"Right", VK_RIGHT},
        {"Enter", VK_RETURN},
        {"Page Down", VK_NEXT},
        {"wheel", 0},
        {"Up", VK_UP},
        {"Escape", VK_ESCAPE},
        {"F1", VK_F1},
        {"keypad +", VK_ADD},
        {"Ctrl+keypad +", VK_ADD, ssCtrl},
        {"keypad -", VK_SUBTRACT},
        {"Ctrl+keypad -", VK_SUBTRACT, ssCtrl},
    };
    for (const TStep& step : steps) {
        if (step.Key)
            form->KeyDown(step.Key, step.Shift);
        else
            form->MouseWheel(-120);
        ExpectTextIsTheModels(step.Name);
    }
}

TEST_F(ScreenTextOfTheReader, MarksTheSelectedLabelOnlyWhereItShows) {
    Start(SmallDocument());
    TScreenText text = ScreenTextOf(host.Grid);
    EXPECT_EQ(text.Rows[0], "  First and blank at the end");
    EXPECT_EQ(text.Rows[1], "☺☻ symbols   green");
    EXPECT_EQ(std::tie(text.SelectedRow, text.SelectedColumn, text.SelectedLength), std::tuple(0, 2, 5));

    // The selected label's blank at the row's end is part of the row.
    form->KeyDown(VK_RIGHT, 0);
    text = ScreenTextOf(host.Grid);
    EXPECT_EQ(text.Rows[0], "  First and blank at the end ");
    EXPECT_EQ(std::tie(text.SelectedRow, text.SelectedColumn, text.SelectedLength), std::tuple(0, 12, 17));
    ExpectTextIsTheModels("Right");

    // The only link line scrolls out of view: nothing is marked.
    form->KeyDown(VK_DOWN, 0);
    ExpectTextIsTheModels("Down");
    EXPECT_EQ(ScreenTextOf(host.Grid).SelectedRow, -1);
    EXPECT_EQ(ScreenTextOf(host.Grid).Rows[0], "☺☻ symbols   green");
}

}  // namespace
