#include "tools/ExportHtml.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <utility>

#include "model/Palette.h"
#include "model/ShownLine.h"
#include "store/ShortString.h"
#include "store/Utf8.h"
#include "tools/SearchFold.h"

namespace {

// Every colour a cell takes is a palette colour and names its class by its index.
int PaletteIndex(TRgb color) {
    int index = PaletteIndexOf(color);
    assert(index >= 0);
    return index;
}

std::string CssColor(TRgb color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(PixelOf(color)));
    return text;
}

// A character of the document as the screen shows it (code page 852, the control bytes as their DOS
// symbols, byte 0 as a blank), escaped for HTML text and attribute values alike.
void AppendShownChar(std::string& out, unsigned char byte) {
    switch (byte) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            AppendUtf8(out, kCodePage852[byte]);
    }
}

void AppendShownText(std::string& out, std::string_view text) {
    for (char c : text) AppendShownChar(out, static_cast<unsigned char>(c));
}

// A link to a page that exists leads to its file; one to a missing page stays in place without a target,
// marked (the reader would show an empty screen there).
void AppendLinkStart(std::string& out, std::string_view target, const THtmlSitePages& pages) {
    TPageName name(target);
    if (std::string file = pages.FileOf(name); !file.empty()) {
        out += "<a href=\"";
        out += file;
        out += "\">";
    } else {
        out += "<a class=\"missing\" title=\"no page ";
        AppendShownText(out, name);
        out += "\">";
    }
}

// Cells of equal colours share one span.
void AppendCellRuns(std::string& out, const TShownCell* cell, const TShownCell* end) {
    while (cell != end) {
        TCellColors colors = cell->Colors;
        out += "<span class=\"f";
        out += std::to_string(PaletteIndex(colors.Text));
        out += " b";
        out += std::to_string(PaletteIndex(colors.Back));
        out += "\">";
        for (; cell != end && cell->Colors == colors; ++cell) AppendShownChar(out, cell->Char);
        out += "</span>";
    }
}

// The names some systems keep for devices whatever follows them ("con.html" too), and the site's start page.
constexpr std::string_view ReservedBases[] = {
    "index", "con",  "prn",  "aux",  "nul",  "com0", "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8",  "com9", "lpt0", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9",
};

// Each byte's character in a base: ASCII letters small, the accented letters of code page 852 as their
// ASCII letters, digits, "-" and "_" as they are, and "_" for every other byte.
constexpr std::array<char, 256> BaseCharacters = [] {
    std::array<char, 256> table{};
    table.fill('_');
    for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = static_cast<char>(c);
    table['-'] = '-';
    for (const TAccentedLetter& letter : AccentedLetters) {
        if (letter.Base == 0) continue;
        table[letter.Lower] = letter.Base;
        if (letter.Upper != 0) table[letter.Upper] = letter.Base;
    }
    return table;
}();

}  // namespace

std::string HtmlFileBase(std::string_view pageName) {
    if (pageName.empty()) return "page";
    std::string base;
    for (char c : pageName) base += BaseCharacters[static_cast<unsigned char>(c)];
    if (std::find(std::begin(ReservedBases), std::end(ReservedBases), base) != std::end(ReservedBases))
        base += '_';
    return base;
}

std::string HtmlFileName(std::string_view pageName, std::uint32_t variant) {
    std::string file = HtmlFileBase(pageName);
    if (variant > 1) file.append(".").append(std::to_string(variant));
    return file.append(".html");
}

// The pages a link reaches, the first of each name, sorted by base and name; each base is made once and
// kept in place beside its entry.
THtmlSitePages::THtmlSitePages(const std::vector<TIndexEntry>& pageIndex) : variants_(pageIndex.size(), 0) {
    lookup_.Rebuild(pageIndex);
    using TBase = ShortString<TPageName::MaxLength + 1>;  // a name's base is at most one "_" longer
    struct TReached {
        TBase Base;
        std::uint32_t Entry;
    };
    std::vector<TReached> reached;
    reached.reserve(pageIndex.size());
    for (std::uint32_t entry = 0; entry < pageIndex.size(); ++entry) {
        std::string_view name = pageIndex[entry].Name;
        if (lookup_.Find(name) == static_cast<int>(entry))
            reached.push_back({TBase(HtmlFileBase(name)), entry});
    }
    auto key = [&](const TReached& page) {
        return std::pair(std::string_view(page.Base), std::string_view(pageIndex[page.Entry].Name));
    };
    std::sort(reached.begin(), reached.end(),
              [&](const TReached& a, const TReached& b) { return key(a) < key(b); });
    for (std::size_t i = 0; i < reached.size(); ++i) {
        bool sameBase = i > 0 && reached[i].Base == reached[i - 1].Base;
        variants_[reached[i].Entry] = sameBase ? variants_[reached[i - 1].Entry] + 1 : 1;
    }
}

std::string THtmlSitePages::FileOf(std::string_view name) const {
    int entry = lookup_.Find(name);
    return entry < 0 ? std::string() : HtmlFileName(name, variants_[entry]);
}

// The rows keep the font's own line height, so that the backgrounds of neighbouring rows meet without a
// gap. Links are not underlined, as on the screen; a missing page's link is marked with a dotted line.
std::string HtmlStyleSheet() {
    std::string css =
        "html, body { margin: 0; background: #000000; }\n"
        ".screen { margin: 0; padding: 12px; width: max-content; min-width: 80ch; background: #000000;\n"
        "  font: 16px/normal monospace; }\n"
        ".screen a { text-decoration: none; }\n"
        ".screen a.missing { text-decoration: underline dotted; cursor: not-allowed; }\n"
        ".status { box-sizing: content-box; width: 80ch; margin: 0 12px 12px; padding: 0 2px;\n"
        "  font: 16px/normal monospace; color: " +
        CssColor(DosPalette[ColorRole::StatusText]) +
        "; background: " + CssColor(DosPalette[ColorRole::StatusBack]) +
        "; }\n"
        ".status a { color: inherit; }\n";
    for (std::size_t i = 0; i < DosPalette.size(); ++i)
        css += ".f" + std::to_string(i) + " { color: " + CssColor(DosPalette[i]) + "; }\n";
    for (std::size_t i = 0; i < DosPalette.size(); ++i)
        css += ".b" + std::to_string(i) + " { background: " + CssColor(DosPalette[i]) + "; }\n";
    return css;
}

// The line feed after "<pre>" is dropped by every HTML parser, so that an empty first row stays a row.
void AppendHtmlPageStart(std::string& out, std::string_view pageName) {
    out +=
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n<title>Folianta: ";
    AppendShownText(out, pageName);
    out += "</title>\n<link rel=\"stylesheet\" href=\"";
    out += HtmlStyleSheetName;
    out += "\">\n</head>\n<body>\n<pre class=\"screen\">\n";
}

// The export shows the page as the screen does with no link selected: the reader highlights its selected
// link, which a static page has not; the browser's focus takes that part. A link with an empty label has no
// cell to show and no place to click, so it leaves nothing.
void AppendHtmlRow(std::string& out, std::string_view line, const THtmlSitePages& pages,
                   const THtmlOptions& options) {
    int columns = options.FullLines ? static_cast<int>(TLine::MaxLength) : Columns;
    TShownLine shown = ShowLine(line, 0, columns);
    const TShownCell* cell = shown.Cells.data();
    const TShownCell* end = cell + shown.Cells.size();
    while (cell != end) {
        int link = cell->Link;
        const TShownCell* runEnd =
            std::find_if(cell, end, [&](const TShownCell& c) { return c.Link != link; });
        if (link >= 0) AppendLinkStart(out, shown.Links[link].Target, pages);
        AppendCellRuns(out, cell, runEnd);
        if (link >= 0) out += "</a>";
        cell = runEnd;
    }
    out += '\n';
}

void AppendHtmlPageEnd(std::string& out, const THtmlSitePages& pages) {
    out += "</pre>\n<footer class=\"status\">";
    if (pages.Find("HELP") >= 0) {
        AppendLinkStart(out, "HELP", pages);
        out += "HELP</a> ";
    }
    AppendLinkStart(out, "START", pages);
    out += "START</a></footer>\n</body>\n</html>\n";
}
