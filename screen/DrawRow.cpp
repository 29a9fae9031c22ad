#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>

#include "model/Markup.h"
#include "model/RowColors.h"
#include "screen/Geometry.h"
#include "shell/Unit1.h"

namespace {

// DrawRow's actions at the markup of its line: the row's colours, set on the canvas at every mark, and
// the characters between two marks drawn as one run where the previous run left the pen. A run draws
// the same cells as its characters drawn one by one.
class TRowPainter final : public TRowColors {
public:
    TRowPainter(TForm1& form, int selectedCol)
        : TRowColors(form.Palette, form.AltBackColor, selectedCol), canvas_(*form.Canvas) {}

    void ColorCode(unsigned char code) override {
        Flush();
        TRowColors::ColorCode(code);
        apply();
    }
    void LinkOpens(const TLinkMark& link) override {
        Flush();
        TRowColors::LinkOpens(link);
        apply();
    }
    void HiddenSpanEnds(bool closed) override {
        Flush();
        TRowColors::HiddenSpanEnds(closed);
        apply();
    }

    bool VisibleChar(unsigned char ch, int column) override {
        assert(runLength_ < run_.size());
        run_[runLength_++] = static_cast<char>(ch);
        return column + 1 < Columns;
    }

    // Draws the characters met since the last mark.
    void Flush() {
        if (runLength_ == 0) return;
        TPoint pen = canvas_.PenPos();
        canvas_.TextOut(pen.X, pen.Y, std::string_view(run_.data(), runLength_));
        runLength_ = 0;
    }

private:
    void apply() {
        canvas_.Font.Color = Colors().Text;
        canvas_.Brush.Color = Colors().Back;
    }

    TCanvas& canvas_;
    // The scan stops at the last column, so a run never holds more.
    std::array<char, Columns> run_;
    std::size_t runLength_ = 0;
};

}  // namespace

// The characters' cells are opaque, so the row's black background is filled only where no cell falls:
// the same pixels as filling the whole row first, each written once.
void TForm1::DrawRow(int row) {
    TRect rect = RowRect(*Canvas, row, LineHeight);
    int textLeft = ColumnX(0, CharWidth);
    Canvas->Font.Color = Palette[ColorRole::PlainText];
    Canvas->Brush.Color = clBlack;
    Canvas->MoveTo(textLeft, rect.Top);
    bool selectedHere = HasSelectedLink() && Links[SelectedLink].Line == TopLine + row;
    TRowPainter painter(*this, selectedHere ? Links[SelectedLink].Col : 0);
    ScanMarkup(ScreenLines[row], painter);
    painter.Flush();

    int textRight = Canvas->PenPos().X;
    int textBottom = std::min(rect.Bottom, rect.Top + Canvas->TextHeight("0"));
    TColor brush = Canvas->Brush.Color;
    Canvas->Brush.Color = clBlack;
    Canvas->FillRect({rect.Left, rect.Top, textLeft, rect.Bottom});
    Canvas->FillRect({textRight, rect.Top, rect.Right, rect.Bottom});
    Canvas->FillRect({textLeft, textBottom, textRight, rect.Bottom});
    Canvas->Brush.Color = brush;
}

void TForm1::ApplyColorCode(unsigned char code) {
    TCellColors colors =
        AfterColorCode({Canvas->Font.Color, Canvas->Brush.Color}, code, Palette, AltBackColor);
    Canvas->Font.Color = colors.Text;
    Canvas->Brush.Color = colors.Back;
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
