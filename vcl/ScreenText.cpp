/*
 * Turns a grid of cells into UTF-8 rows in one pass per row, which finds the row's last cell worth
 * keeping and the selected label before the text is built.
 */
#include "vcl/ScreenText.h"

#include "model/RowColors.h"
#include "store/Utf8.h"

namespace {

// The selected link's label is the only text on its background: rows are on black or the alternative
// background, the status line on grey.
bool InSelectedLabel(const TCell& cell) {
    constexpr TCellColors selected = LinkLabelColors({}, true, DosPalette);
    return cell.Back == selected.Back && cell.Text == selected.Text;
}

bool Blank(const TCell& cell) {
    return kCodePage852[cell.Char] == U' ';
}

}  // namespace

TScreenText ScreenTextOf(const TCellGrid& grid) {
    TScreenText text;
    for (int row = 0; row < grid.Rows(); ++row) {
        int end = 0;
        for (int column = 0; column < grid.Columns(); ++column) {
            const TCell& cell = grid.At(column, row);
            bool selected = InSelectedLabel(cell);
            if (selected && text.SelectedRow == -1) {
                text.SelectedRow = row;
                text.SelectedColumn = column;
            }
            // Only an unbroken run grows: a label starting at column 5 takes column 5 at length 0,
            // then 6 at length 1; selected cells after a gap or on another row are left out.
            if (selected && row == text.SelectedRow && column == text.SelectedColumn + text.SelectedLength)
                ++text.SelectedLength;
            // A blank inside the label counts as text, so the row reaches the label's end.
            if (!Blank(cell) || selected) end = column + 1;
        }
        // An all-blank row still adds an empty string, keeping indexes in Rows equal to grid rows.
        std::string& shown = text.Rows.emplace_back();
        for (int column = 0; column < end; ++column) {
            const TUtf8Char& utf8 = ShownUtf8Chars[grid.At(column, row).Char];
            shown.append(utf8.Bytes, utf8.Size);
        }
    }
    return text;
}
