// What the terminal shows of the cell grid, and the bytes that bring it up to date: only the cells
// that differ from what it shows are written, so a link move writes the cells of its two labels.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vcl/TermCells.h"
#include "vcl/TermColors.h"

class TTermScreen {
public:
    explicit TTermScreen(TColorDepth depth) : depth_(depth) {}

    // Forgets what the terminal shows (after it was cleared, or covered by a message): the next update
    // writes every cell.
    void Invalidate();
    // Appends the bytes that make the terminal show the grid from its top-left corner. A row shift the
    // grid made is made on the terminal too (a scroll region), so that the moved rows are not written.
    void Update(TCellGrid& grid, std::string& out);

private:
    void moveTo(int column, int row, std::string& out);
    void shift(const TRowShift& shift, std::string& out);
    void write(const TCell& cell, std::string& out);

    TColorDepth depth_;
    int columns_ = 0;
    std::vector<TCell> shown_;
    std::vector<bool> known_;
    // The terminal's cursor and colours as the bytes written so far left them; unknown at first.
    int cursorColumn_ = -1;
    int cursorRow_ = -1;
    std::optional<TColor> text_;
    std::optional<TColor> back_;
};
