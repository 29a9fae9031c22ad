// The pages of the HTML export as text: each page the reader's screen of it, row by row, cell by cell, in
// the colours of the one palette. Pure rendering, without files, so that a page of any length can be
// written a row at a time and every piece can be tested and fuzzed alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/PageIndex.h"

inline constexpr std::string_view HtmlStyleSheetName = "folianta.css";
inline constexpr std::string_view HtmlIndexName = "index.html";
// The list an export keeps of the files it wrote, one name a line: what shows a folder to be an export,
// and which of its files a later export may remove.
inline constexpr std::string_view HtmlSiteListName = ".folianta-site";

struct THtmlOptions {
    bool FullLines = false;  // show what lies past column 80, up to the 255-character cut
};

// The readable part of a page's file name: the name in small letters, accented letters without their
// accents, digits, "-" and "_" as they are and every other byte as "_"; "page" for the empty name, and a
// "_" after a name that is taken ("index") or that some systems reserve for devices ("con", "lpt1").
std::string HtmlFileBase(std::string_view pageName);

// The file of a page: its base, then for the second and later pages of the same base ".2", ".3", ...
// ("." is no character of a base), then ".html". Safe on any file system and in a URL, and never
// "index.html".
std::string HtmlFileName(std::string_view pageName, std::uint32_t variant);

// The pages of a site as links find them, each with its file. Pages whose names share a base (they differ
// only in case, in accents or in bytes that became "_") would share a file where case is ignored, as on a
// USB stick or another system: they are numbered in the byte order of their names, the first without a
// number. So a site's file names depend on the names of its pages alone, not on their order in the document.
class THtmlSitePages {
public:
    explicit THtmlSitePages(const std::vector<TIndexEntry>& pageIndex);

    // The index entry of the page a link of that name leads to, as the reader finds it, or -1.
    int Find(std::string_view name) const { return lookup_.Find(name); }
    // The file of the page a link of that name leads to; empty when there is no such page.
    std::string FileOf(std::string_view name) const;

private:
    TPageLookup lookup_;
    std::vector<std::uint32_t> variants_;  // by index entry; 0 for an entry a link never reaches
};

// The one stylesheet: the grid, and a class for each text colour (fN) and background (bN) of the palette.
std::string HtmlStyleSheet();

// A page is its start, a row for each body line, and its end.
void AppendHtmlPageStart(std::string& out, std::string_view pageName);
// One body line as the screen shows it, decoded and as the reader keeps it (TDocumentLine::Kept); links
// lead to the pages the site finds.
void AppendHtmlRow(std::string& out, std::string_view line, const THtmlSitePages& pages,
                   const THtmlOptions& options);
// The footer: "HELP" where it exists, and "START".
void AppendHtmlPageEnd(std::string& out, const THtmlSitePages& pages);
