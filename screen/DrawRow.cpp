#include <algorithm>
#include <string_view>

#include "model/Markup.h"
#include "screen/Geometry.h"
#include "shell/Unit1.h"

// The characters between two marks are drawn as one run: a run draws the same cells as its characters
// drawn one by one. The characters' cells are opaque, so the row's black background is filled only where
// no cell falls: the same pixels as filling the whole row first, each written once.
void TForm1::DrawRow(int row) {
    TRect rect = RowRect(*Canvas, row, LineHeight);
    int textLeft = ColumnX(0, CharWidth);
    Canvas->Font.Color = Palette[ColorRole::PlainText];
    Canvas->Brush.Color = clBlack;
    Canvas->MoveTo(textLeft, rect.Top);
    bool selectedHere = HasSelectedLink() && Links[SelectedLink].Line == TopLine + row;
    int selectedCol = selectedHere ? Links[SelectedLink].Col : 0;
    std::string_view line = ScreenLines[row];
    ScanMarkup(line, rowMarkup_, Columns, {&Palette, AltBackColor, selectedCol});
    for (const TMarkupPiece& piece : rowMarkup_.Pieces) {
        if (piece.Kind != TPieceKind::Text) continue;
        Canvas->Font.Color = piece.Colors.Text;
        Canvas->Brush.Color = piece.Colors.Back;
        TPoint pen = Canvas->PenPos();
        Canvas->TextOut(pen.X, pen.Y, line.substr(piece.At, piece.Size));
    }
    Canvas->Font.Color = rowMarkup_.Colors.Text;
    Canvas->Brush.Color = rowMarkup_.Colors.Back;

    int textRight = Canvas->PenPos().X;
    int textBottom = std::min(rect.Bottom, rect.Top + Canvas->TextHeight("0"));
    TColor brush = Canvas->Brush.Color;
    Canvas->Brush.Color = clBlack;
    Canvas->FillRect({rect.Left, rect.Top, textLeft, rect.Bottom});
    Canvas->FillRect({textRight, rect.Top, rect.Right, rect.Bottom});
    Canvas->FillRect({textLeft, textBottom, textRight, rect.Bottom});
    Canvas->Brush.Color = brush;
}

// Callers pass a link's row also when the link is out of view. A label is drawn only inside the text
// area, so that it never paints over the status line or the margins: nothing outside the rows 0 to
// RowCount - 1, and on its row only the characters of columns 0 to 79. The text area ends where the
// row backgrounds end, two pixels right of column 79, so no further whole cell fits in it; a label
// cut there shows exactly the cells DrawRow could have drawn.
void TForm1::DrawLink(int column, int row, std::string_view label, bool selected) {
    // Alone, a label is drawn on black: the background its row gave it is not known here.
    TCellColors colors = LinkLabelColors({Canvas->Font.Color, clBlack}, selected, Palette);
    Canvas->Font.Color = colors.Text;
    Canvas->Brush.Color = colors.Back;
    if (row < 0 || row >= RowCount) return;
    std::string_view inside = std::string_view(label).substr(0, std::max(Columns - column, 0));
    Canvas->TextOut(ColumnX(column, CharWidth), RowY(row, LineHeight), inside);
}
