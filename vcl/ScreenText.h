// The screen as text: the characters of the cells the form drew, row by row, and where the selected
// link's label stands among them. What a screen reader is given on the browser's page, whose screen is
// otherwise only pixels.
#pragma once

#include <string>
#include <vector>

#include "vcl/TermCells.h"

struct TScreenText {
    // Each row of the grid in UTF-8 without its trailing blanks, a character per column; the last row is
    // the status line.
    std::vector<std::string> Rows;
    // The selected link's label where it shows: its row (-1 while none shows), its first column and its
    // number of columns.
    int SelectedRow = -1;
    int SelectedColumn = 0;
    int SelectedLength = 0;
    friend bool operator==(const TScreenText&, const TScreenText&) = default;
};

TScreenText ScreenTextOf(const TCellGrid& grid);
