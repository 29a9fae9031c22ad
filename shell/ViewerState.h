// The viewer's state: everything the reader knows between two events. A form owns one, so every
// form starts from a fresh state.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/Links.h"
#include "model/PageState.h"
#include "store/PageIndex.h"
#include "store/ShortString.h"
#include "store/TextReader.h"
#include "vcl/Graphics.h"

struct TViewerState {
    std::array<TColor, 16> Palette{};  // entries 1 to 15 are used
    TColor AltBackColor = clBlack;
    bool Encoded = false;
    TDocumentFiles Document = DocumentFilesFor(DataFileName);
    TFileVersion DocumentVersion;  // the document as its index describes it

    std::vector<TIndexEntry> PageIndex;
    TPageLookup PageLookup;
    std::string CurrentLine;

    std::vector<TLine> PageLines;
    std::vector<TLine> ScreenLines;
    std::int32_t TopLine = 0;
    std::int32_t RowCount = 0;
    // The rows the row keys chose last (RowCount at start-up); RowCount is fewer while a screen of
    // cells has no room for them.
    std::int32_t RowsChosen = 0;
    // The most text rows the screen has room for: no bound but a screen of cells' (a terminal's).
    std::int32_t RowRoom = std::numeric_limits<std::int32_t>::max();
    int CharWidth = 0;
    int LineHeight = 0;

    std::vector<Cimkek> Links;
    std::int32_t SelectedLink = 0;

    TPageState CurrentPage;
    std::vector<TPageState> History;

    TPoint DragStart;
    TPoint MousePos;
};
