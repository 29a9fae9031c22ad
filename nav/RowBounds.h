// How many text rows the reader shows: the row keys' choice, within the room a screen of character
// cells (a terminal) gives it.
#pragma once

#include <algorithm>

#include "screen/Geometry.h"

// The row keys take a row away only from this many rows on, so the rows never go below FewestRows.
constexpr int FewestRowsToRemoveFrom = 21;
constexpr int FewestRows = FewestRowsToRemoveFrom - 1;

// The text rows a screen of screenRows rows of cells shows: the rows the keys chose, fewer where it
// has no room for them and the status line, but never fewer than the keys allow.
constexpr int FittedRowCount(int chosen, int screenRows) {
    return std::max(FewestRows, std::min(chosen, screenRows - StatusRows));
}
