/*
 * Changes the font size or the row count by one and fits the window to it. The new value has to be
 * set before ResizeWindow, which measures the window and the character cell from it. Only a new
 * row count changes which lines are shown, so only then is the screen refilled.
 */
#include "model/Palette.h"
#include "shell/Unit1.h"

namespace {

// A size of 12 still shrinks to 11, where it stays; likewise 21 rows become 20 and no fewer.
constexpr int SmallestFontToShrink = 12;
constexpr int FewestRowsToRemoveFrom = 21;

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

void TForm1::MoreRows() {
    RowCount += 1;
    Canvas->Font.Color = Palette[ColorRole::PlainText];
    ResizeWindow(true);
}

void TForm1::FewerRows() {
    if (RowCount < FewestRowsToRemoveFrom) return;
    RowCount -= 1;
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
