#include "tools/ShowPage.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "model/Links.h"
#include "model/ShownLine.h"
#include "store/PageIndex.h"
#include "store/PageReader.h"
#include "store/Utf8.h"
#include "tools/SearchFold.h"
#include "tools/SearchPattern.h"
#include "tools/Suggest.h"
#include "tools/TerminalColor.h"

namespace {

// The page whose name is nearest to name, or -1: a name differing only in the case of its letters first,
// then one a slip of the hand away (tools/Suggest.h). The reader tells "start" from "START", but the one
// who typed it most likely meant the page.
int FindNearPage(const std::vector<TIndexEntry>& pageIndex, std::string_view name) {
    const TByteMap& fold = Folds[true][false];
    auto folded = [&](std::string_view text) {
        std::string result(text);
        for (char& c : result) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
        return result;
    };
    std::vector<std::string> names;
    names.reserve(pageIndex.size());
    for (const TIndexEntry& entry : pageIndex) names.push_back(folded(entry.Name.str()));
    std::optional<std::size_t> nearest = NearestName(folded(name), names);
    return nearest ? static_cast<int>(*nearest) : -1;
}

// The name as typed, and as the reader looked for it when that differs: cut to 8 characters.
std::string NoPageMessage(const std::vector<TIndexEntry>& pageIndex, const std::string& typed,
                          const std::string& cp852Name) {
    TPageName name(cp852Name);
    std::string message = "no page \"" + typed + "\"";
    if (name.size() < cp852Name.size())
        message += " (a link keeps its first " + std::to_string(TPageName::MaxLength) + " characters, \"" +
                   ShownUtf8(name) + "\")";
    if (int variant = FindNearPage(pageIndex, name.str()); variant >= 0)
        message += "; did you mean " + ShownUtf8(pageIndex[variant].Name) + "?";
    return message;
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

bool AppendShownPage(std::string& out, const std::string& document, const std::string& utf8Name, bool color,
                     std::string& missing) {
    std::string cp852Name;
    try {
        cp852Name = CodePage852FromUtf8(utf8Name);
    } catch (const TPatternError& error) {
        missing = "no page \"" + utf8Name + "\": " + error.what();
        return false;
    }
    bool encoded = DataFileEncoded(document);
    std::vector<TIndexEntry> pageIndex;
    ScanPages(pageIndex, encoded, document);
    TPageLookup lookup;
    lookup.Rebuild(pageIndex);
    int page = lookup.Find(TPageName(cp852Name));
    if (page < 0) {
        missing = NoPageMessage(pageIndex, utf8Name, cp852Name);
        return false;
    }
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
