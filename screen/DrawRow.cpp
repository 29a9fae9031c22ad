#include "screen/Geometry.h"
#include "shell/Unit1.h"

void TForm1::DrawRow(int row) {
    int y = row * LineHeight + Margin;
    Canvas->Font.Color = Palette[7];
    Canvas->Brush.Color = clBlack;
    Canvas->FillRect({10, y, Canvas->TextWidth(Spaces80) + 14, y + LineHeight});
    Canvas->MoveTo(Margin, y);
    std::string_view line = ScreenLines[row];
    Canvas->TextOut(Margin, y, line.substr(0, Columns));
}

void TForm1::DrawLink(int column, int row, const std::string& label, bool selected) {
    Canvas->Font.Color = selected ? Palette[15] : Palette[14];
    Canvas->Brush.Color = selected ? Palette[1] : clBlack;
    Canvas->TextOut(column * CharWidth + Margin, row * LineHeight + Margin, label);
}
