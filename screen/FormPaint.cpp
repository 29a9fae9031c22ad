#include "screen/Geometry.h"
#include "shell/Unit1.h"

void TForm1::FormPaint(TObject*) {
    const int W = Width(), H = Height();
    Canvas->Brush.Color = clBlack;
    Canvas->FillRect({0, 0, 1, H});
    Canvas->FillRect({0, 0, W, 1});
    Canvas->FillRect({W - 1, 0, W, H});
    Canvas->FillRect({0, H - 1, W, H});
    DrawStatusLine();
    int rows = std::min<int>(static_cast<int>(ScreenLines.size()), RowCount);
    for (int row = 0; row < rows; ++row) DrawRow(row);
}

void TForm1::DrawStatusLine() {
    const int W = Width(), H = Height();
    Canvas->Brush.Color = Palette[8];
    Canvas->FillRect({9, H - 9 - LineHeight, W - 9, H - 9});
    int y = Canvas->TextHeight("0") * RowCount + Margin;
    Canvas->TextOut(Margin - 1, y, Spaces80);
    Canvas->Font.Color = clWhite;
    Canvas->TextOut(Margin - 1, y, StatusText);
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
