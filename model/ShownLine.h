// What the screen shows of a body line: its visible characters cell by cell, each with its colours and the
// link whose label holds it, read by the markup scan, as the window draws the line. The exports, the
// terminal view and the search take a line's look from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Markup.h"

struct TShownCell {
    unsigned char Char = ' ';
    TCellColors Colors;
    int Link = -1;  // index in TShownLine::Links of the link whose label holds the cell, or -1
};

struct TShownLine {
    std::vector<TShownCell> Cells;  // the visible characters up to the cut
    std::vector<TLinkMark> Links;   // the links the scan met before the cut, in reading order
};

// The line as a row shows it: at most columns visible characters (Columns on the screen); selectedCol is the
// column of the selected link on this line, or 0.
TShownLine ShowLine(std::string_view line, int selectedCol = 0, int columns = Columns,
                    const TPaletteColors& palette = DosPalette, TRgb altBack = AltBackground);

// Only the visible characters of the line, at most columns of them.
std::string ShownText(std::string_view line, int columns = Columns);
// The same into text, its memory reused; markup is the scan's, reused too.
void ShownText(std::string_view line, std::string& text, TMarkup& markup, int columns = Columns);
