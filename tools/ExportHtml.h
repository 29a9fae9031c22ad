// The pages of the HTML export as text: each page the reader's screen of it, row by row, cell by cell, in
// the colours of the one palette. Pure rendering, without files, so that a page of any length can be
// written a row at a time and every piece can be tested and fuzzed alone.
#pragma once

#include <string>
#include <string_view>

#include "store/PageIndex.h"

inline constexpr std::string_view HtmlStyleSheetName = "folianta.css";
inline constexpr std::string_view HtmlIndexName = "index.html";

struct THtmlOptions {
    bool FullLines = false;  // show what lies past column 80, up to the 255-character cut
};

// The file of a page: safe on any file system and in a URL, one per distinct name, never "index.html".
std::string HtmlFileName(std::string_view pageName);

// The one stylesheet: the grid, and a class for each text colour (fN) and background (bN) of the palette.
std::string HtmlStyleSheet();

// A page is its start, a row for each body line, and its end.
void AppendHtmlPageStart(std::string& out, std::string_view pageName);
// One body line as the screen shows it, decoded and as the reader keeps it (TDocumentLine::Kept); links
// lead to the pages the lookup finds.
void AppendHtmlRow(std::string& out, std::string_view line, const TPageLookup& pages,
                   const THtmlOptions& options);
// The footer: "HELP" where it exists, and "START".
void AppendHtmlPageEnd(std::string& out, const TPageLookup& pages);
