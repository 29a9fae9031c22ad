/*
 * Paints the window in order: edge strips, status line, then the rows of ScreenLines. The helpers
 * clear the text area and fit the window to the current font and row count.
 */
#include "screen/Geometry.h"
#include "shell/Unit1.h"

void TForm1::FormPaint(TObject*) {
    Canvas->Brush.Color = clBlack;
    for (const TRect& strip : EdgeStrips(Width(), Height())) Canvas->FillRect(strip);
    DrawStatusLine();
    // A short page gives fewer lines than rows: 10 lines in 25 rows draw rows 0 to 9, and DrawRow
    // would index past the list beyond that.
    int rows = std::min<int>(static_cast<int>(ScreenLines.size()), RowCount);
    for (int row = 0; row < rows; ++row) DrawRow(row);
}

void TForm1::DrawStatusLine() {
    Canvas->Brush.Color = Palette[ColorRole::StatusBack];
    Canvas->FillRect(StatusBandRect(Width(), Height(), LineHeight));
    // The status text fills all 80 cells, so it is drawn once over the band.
    TPoint origin = StatusTextOrigin(RowCount, Canvas->TextHeight("0"));
    Canvas->Font.Color = Palette[ColorRole::StatusText];
    Canvas->TextOut(origin.X, origin.Y, StatusText);
}

void TForm1::ClearTextArea() {
    Canvas->Brush.Color = clBlack;
    Canvas->FillRect(TextAreaRect(*Canvas, RowCount));
}

void TForm1::SetWindowSize() {
    TPoint size = WindowSizeFor(*Canvas, RowCount);
    SetWidth(size.X);
    SetHeight(size.Y);
}
