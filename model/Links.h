// The link table of the page on screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/ShortString.h"

// One link of the page on screen.
struct Cimkek {
    std::int32_t Line = 0;  // index in PageLines of the line that holds the link
    std::int32_t Col = 0;   // 1 + the number of visible characters before the label
    TPageName Target;       // the page the link leads to; empty when the markup gives none
    // The label as written, markup included. It points into the page's line: labels of nested links
    // overlap, and copies of them could take memory quadratic in the length of a hostile line.
    std::string_view Text;
};

// Rebuilds Links from the page's lines, in reading order. The labels stay valid while PageLines does.
void ExtractLinks(const std::vector<TLine>& PageLines, std::vector<Cimkek>& Links);
