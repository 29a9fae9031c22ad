#include <algorithm>
#include <string>

#include "model/Markup.h"
#include "model/ColorCode.h"
#include "screen/Geometry.h"
#include "shell/Unit1.h"

namespace {

// DrawRow's actions at the markup of its line: colours, the selected link, and characters drawn one
// by one where the previous one left the pen.
class TRowPainter final : public TMarkupActions {
public:
    TRowPainter(TForm1& form, int pageLine) : form_(form), canvas_(*form.Canvas), pageLine_(pageLine) {}

    void ColorCode(unsigned char code) override { form_.ApplyColorCode(code); }

    // The colours in force at the "{" come back when the hidden span that ends the link closes.
    void LinkOpens(const TLinkMark& link) override {
        savedText_ = canvas_.Font.Color;
        savedBack_ = canvas_.Brush.Color;
        if (IsSelected(link)) {
            canvas_.Font.Color = form_.Palette[15];
            canvas_.Brush.Color = form_.Palette[1];
        } else {
            canvas_.Font.Color = form_.Palette[14];
        }
    }

    // A span outside any link restores the black pair the row starts with.
    void HiddenSpanEnds(bool closed) override {
        if (!closed) return;
        canvas_.Font.Color = savedText_;
        canvas_.Brush.Color = savedBack_;
    }

    bool VisibleChar(unsigned char ch, int column) override {
        TPoint pen = canvas_.PenPos();
        canvas_.TextOut(pen.X, pen.Y, std::string(1, static_cast<char>(ch)));
        return column + 1 < Columns;
    }

private:
    bool IsSelected(const TLinkMark& link) const {
        if (form_.SelectedLink < 0 || form_.SelectedLink >= static_cast<int>(form_.Links.size()))
            return false;
        const Cimkek& selected = form_.Links[form_.SelectedLink];
        return selected.Line == pageLine_ && selected.Col == link.Col;
    }

    TForm1& form_;
    TCanvas& canvas_;
    int pageLine_;
    TColor savedText_ = clBlack;
    TColor savedBack_ = clBlack;
};

}  // namespace

void TForm1::DrawRow(int row) {
    int y = row * LineHeight + Margin;
    Canvas->Font.Color = Palette[7];
    Canvas->Brush.Color = clBlack;
    Canvas->FillRect({10, y, Canvas->TextWidth(Spaces80) + 14, y + LineHeight});
    Canvas->MoveTo(Margin, y);
    TRowPainter painter(*this, TopLine + row);
    ScanMarkup(ScreenLines[row], painter);
}

void TForm1::ApplyColorCode(unsigned char code) {
    TColorCodeRule rule = ColorCodeRule(code);
    Canvas->Brush.Color = rule.OnAltBack ? AltBackColor : clBlack;
    if (SetsTextColor(rule)) Canvas->Font.Color = Palette[rule.Index];
}

// Callers pass a link's row also when the link is out of view. A label is drawn only inside the text
// area, so that it never paints over the status line or the margins: nothing outside the rows 0 to
// RowCount - 1, and on its row only the characters of columns 0 to 79. The text area ends where the
// row backgrounds end, two pixels right of column 79, so no further whole cell fits in it; a label
// cut there shows exactly the cells DrawRow could have drawn.
void TForm1::DrawLink(int column, int row, std::string_view label, bool selected) {
    Canvas->Font.Color = selected ? Palette[15] : Palette[14];
    Canvas->Brush.Color = selected ? Palette[1] : clBlack;
    if (row < 0 || row >= RowCount) return;
    std::string_view inside = std::string_view(label).substr(0, std::max(Columns - column, 0));
    Canvas->TextOut(column * CharWidth + Margin, row * LineHeight + Margin, inside);
}
