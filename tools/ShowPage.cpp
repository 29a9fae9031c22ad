#include "tools/ShowPage.h"

#include <optional>
#include <vector>

#include "model/Links.h"
#include "model/ShownLine.h"
#include "store/PageIndex.h"
#include "store/PageReader.h"
#include "store/Utf8.h"
#include "tools/SearchPattern.h"
#include "tools/TerminalColor.h"

namespace {

// The index entry of the page as the reader finds it, or -1.
int FindPage(const std::vector<TIndexEntry>& pageIndex, const std::string& utf8Name) {
    TPageLookup lookup;
    lookup.Rebuild(pageIndex);
    try {
        return lookup.Find(CodePage852FromUtf8(utf8Name));
    } catch (const TPatternError&) {
        return -1;  // a name code page 852 cannot write names no page
    }
}

// A row in colour: every cell in its colours, the rest of the 80 columns black as the text area is, and
// the colours reset before the line ends so that a pager starts each line afresh.
void PrintColored(std::string& out, const TShownLine& shown) {
    const TCellColors rest = RowStartColors(DosPalette);
    std::optional<TCellColors> now;
    for (int column = 0; column < Columns; ++column) {
        bool cell = column < static_cast<int>(shown.Cells.size());
        TCellColors colors = cell ? shown.Cells[column].Colors : rest;
        if (colors != now) out += CellColorSequence(*(now = colors));
        AppendUtf8(out, cell ? kCodePage852[shown.Cells[column].Char] : U' ');
    }
    out += ResetSequence;
    out += '\n';
}

void PrintPlain(std::string& out, const TShownLine& shown) {
    for (const TShownCell& cell : shown.Cells) AppendUtf8(out, kCodePage852[cell.Char]);
    out += '\n';
}

}  // namespace

bool AppendShownPage(std::string& out, const std::string& document, const std::string& utf8Name, bool color) {
    bool encoded = DataFileEncoded(document);
    std::vector<TIndexEntry> pageIndex;
    ScanPages(pageIndex, encoded, document);
    int page = FindPage(pageIndex, utf8Name);
    if (page < 0) return false;
    std::vector<TLine> pageLines;
    std::string currentLine;
    ReadPageLines(document, pageIndex[page].Offset, encoded, pageLines, currentLine);
    std::vector<Cimkek> links;
    ExtractLinks(pageLines, links);
    for (std::size_t i = 0; i < pageLines.size(); ++i) {
        bool selected = !links.empty() && links.front().Line == static_cast<std::int32_t>(i);
        TShownLine shown = ShowLine(pageLines[i], selected ? links.front().Col : 0);
        color ? PrintColored(out, shown) : PrintPlain(out, shown);
    }
    return true;
}
