#include "model/Palette.h"
#include "nav/RowBounds.h"
#include "screen/Geometry.h"
#include "shell/Unit1.h"

namespace {

constexpr int SmallestFontToShrink = 12;

}  // namespace

void TForm1::FontLarger() {
    Canvas->Font.Color = Palette[ColorRole::PlainText];
    Canvas->Font.Size += 1;
    ResizeWindow(false);
}

void TForm1::FontSmaller() {
    if (Canvas->Font.Size < SmallestFontToShrink) return;
    Canvas->Font.Color = Palette[ColorRole::PlainText];
    Canvas->Font.Size -= 1;
    ResizeWindow(false);
}

// A screen of cells has no rows beyond its own: a row more than it has room for is none.
void TForm1::MoreRows() {
    if (RowCount >= RowRoom) return;
    ChooseRowCount(RowCount + 1);
}

void TForm1::FewerRows() {
    if (RowCount < FewestRowsToRemoveFrom) return;
    ChooseRowCount(RowCount - 1);
}

void TForm1::FitRowCount(int screenRows) {
    RowRoom = screenRows - StatusRows;
    int rows = FittedRowCount(RowsChosen, screenRows);
    if (rows != RowCount) ShowRowCount(rows);
}

TTextGrid TForm1::TextGrid() const {
    return {Columns, RowCount + StatusRows};
}

TTextGrid TForm1::SmallestTextGrid() const {
    return {Columns, FewestRows + StatusRows};
}

void TForm1::ChooseRowCount(int rows) {
    RowsChosen = rows;
    ShowRowCount(rows);
}

// The rows change as the row keys change them, whatever changes them: the view stays where it is.
void TForm1::ShowRowCount(int rows) {
    RowCount = rows;
    Canvas->Font.Color = Palette[ColorRole::PlainText];
    ResizeWindow(true);
}

// The window keeps its top-left corner; it is blackened and painted anew at its new size.
void TForm1::ResizeWindow(bool refillScreen) {
    Canvas->Brush.Color = clBlack;
    SetWindowSize();
    Canvas->Brush.Color = clBlack;
    Canvas->FillRect({0, 0, Width(), Height()});
    CharWidth = Canvas->TextWidth("0");
    LineHeight = Canvas->TextHeight("0");
    if (refillScreen) RefillScreen();
    Repaint();
}
