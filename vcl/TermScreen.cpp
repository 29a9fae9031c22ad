#include "vcl/TermScreen.h"

#include <algorithm>

#include "store/Utf8.h"

void TTermScreen::Invalidate() {
    known_.assign(known_.size(), false);
    cursorColumn_ = cursorRow_ = -1;
    text_.reset();
    back_.reset();
}

void TTermScreen::Update(TCellGrid& grid, std::string& out) {
    std::optional<TRowShift> rowShift = grid.TakeShift();
    size_t count = static_cast<size_t>(grid.Columns()) * grid.Rows();
    // A grid of another size (rows added or taken away): what lies outside it goes too.
    if (grid.Columns() != columns_ || shown_.size() != count) {
        if (!shown_.empty()) out += "\x1b[0m\x1b[H\x1b[2J";
        columns_ = grid.Columns();
        shown_.assign(count, TCell{});
        known_.assign(count, false);
        Invalidate();
    } else if (rowShift) {
        shift(*rowShift, out);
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

// Moves the rows within a scroll region: a line feed on its last row moves them up, a reverse line
// feed on its first moves them down. The row that comes in is blank in whatever colour the terminal
// fills with, so it counts as unknown.
void TTermScreen::shift(const TRowShift& shift, std::string& out) {
    out += "\x1b[" + std::to_string(shift.First + 1) + ';' + std::to_string(shift.Last + 1) + 'r';
    cursorColumn_ = cursorRow_ = -1;
    moveTo(0, shift.Up ? shift.Last : shift.First, out);
    out += shift.Up ? "\n" : "\x1bM";
    out += "\x1b[r";
    cursorColumn_ = cursorRow_ = -1;
    auto rowAt = [&](int row) { return shown_.begin() + static_cast<std::ptrdiff_t>(row) * columns_; };
    auto knownAt = [&](int row) { return known_.begin() + static_cast<std::ptrdiff_t>(row) * columns_; };
    int incoming = shift.Up ? shift.Last : shift.First;
    if (shift.Up) {
        std::copy(rowAt(shift.First + 1), rowAt(shift.Last + 1), rowAt(shift.First));
        std::copy(knownAt(shift.First + 1), knownAt(shift.Last + 1), knownAt(shift.First));
    } else {
        std::copy_backward(rowAt(shift.First), rowAt(shift.Last), rowAt(shift.Last + 1));
        std::copy_backward(knownAt(shift.First), knownAt(shift.Last), knownAt(shift.Last + 1));
    }
    std::fill(knownAt(incoming), knownAt(incoming + 1), false);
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
