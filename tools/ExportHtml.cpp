#include "tools/ExportHtml.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "model/Palette.h"
#include "model/ShownLine.h"
#include "store/ShortString.h"
#include "store/Utf8.h"

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";

// Every colour a cell can take is a palette entry: the colour codes choose them, black and the
// alternative background are entries 0 and 2.
static_assert(DosPalette[0] == BlackBackground && DosPalette[2] == AltBackground);

int PaletteIndex(TRgb color) {
    auto found = std::find(DosPalette.begin(), DosPalette.end(), color);
    assert(found != DosPalette.end());
    return static_cast<int>(found - DosPalette.begin());
}

std::string CssColor(TRgb color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color));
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
void AppendLinkStart(std::string& out, std::string_view target, const TPageLookup& pages) {
    TPageName name(target);
    if (pages.Find(name) >= 0) {
        out += "<a href=\"";
        out += HtmlFileName(name);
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

}  // namespace

// Letters are kept only in upper case, so that two names never share a file on a file system that
// ignores case; every other byte but digits and "-" becomes "_" and its hex value. The prefix keeps the
// empty name, "index" and the reserved device names of some systems from their special meanings.
std::string HtmlFileName(std::string_view pageName) {
    std::string file = "page-";
    for (char c : pageName) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-') {
            file += c;
        } else {
            file += '_';
            file += HexDigits[byte >> 4];
            file += HexDigits[byte & 15];
        }
    }
    return file + ".html";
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
void AppendHtmlRow(std::string& out, std::string_view line, const TPageLookup& pages,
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

void AppendHtmlPageEnd(std::string& out, const TPageLookup& pages) {
    out += "</pre>\n<footer class=\"status\">";
    if (pages.Find("HELP") >= 0) {
        AppendLinkStart(out, "HELP", pages);
        out += "HELP</a> ";
    }
    AppendLinkStart(out, "START", pages);
    out += "START</a></footer>\n</body>\n</html>\n";
}
