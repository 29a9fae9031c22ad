#include "vcl/TermScreen.h"

#include "store/Utf8.h"

void TTermScreen::Invalidate() {
    known_.assign(known_.size(), false);
    cursorColumn_ = cursorRow_ = -1;
    text_.reset();
    back_.reset();
}

void TTermScreen::Update(const TCellGrid& grid, std::string& out) {
    size_t count = static_cast<size_t>(grid.Columns()) * grid.Rows();
    // A grid of another size (rows added or taken away): what lies outside it goes too.
    if (grid.Columns() != columns_ || shown_.size() != count) {
        if (!shown_.empty()) out += "\x1b[0m\x1b[H\x1b[2J";
        columns_ = grid.Columns();
        shown_.assign(count, TCell{});
        known_.assign(count, false);
        Invalidate();
    }
    for (int row = 0; row < grid.Rows(); ++row) {
        for (int column = 0; column < grid.Columns(); ++column) {
            size_t at = static_cast<size_t>(row) * columns_ + column;
            const TCell& cell = grid.At(column, row);
            if (known_[at] && shown_[at] == cell) continue;
            moveTo(column, row, out);
            write(cell, out);
            shown_[at] = cell;
            known_[at] = true;
        }
    }
}

void TTermScreen::moveTo(int column, int row, std::string& out) {
    if (column == cursorColumn_ && row == cursorRow_) return;
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    cursorColumn_ = column;
    cursorRow_ = row;
}

// A blank shows only its background, so its text colour is left as it stands.
void TTermScreen::write(const TCell& cell, std::string& out) {
    const TUtf8Char& utf8 = ShownUtf8Chars[cell.Char];
    bool blank = utf8.Size == 1 && utf8.Bytes[0] == ' ';
    const TColor* text = !blank && text_ != cell.Text ? &cell.Text : nullptr;
    const TColor* back = back_ != cell.Back ? &cell.Back : nullptr;
    AppendColors(out, depth_, text, back);
    if (text) text_ = cell.Text;
    if (back) back_ = cell.Back;
    out.append(utf8.Bytes, utf8.Size);
    ++cursorColumn_;
}
