// The whole-document search: a pattern looked for in what the reader shows of every body line, the
// visible characters of its first 80 columns after the markup scan, so that a colour code or a hidden
// span inside a word does not break the word.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/ShortString.h"
#include "tools/SearchPattern.h"

// A matching line: its page, its number among the page's body lines from 1, and its shown text.
struct TSearchHit {
    TPageName Page;
    std::size_t Line = 0;
    std::string Shown;  // code page 852, at most 80 characters
    std::vector<TSpan> Spans;
};

using TSearchSink = std::function<void(const TSearchHit&)>;

// Fast: the document's bytes, plain or encoded, are looked through for those the pattern could show at,
// and only the lines that hold them are read (and decoded) as the reader reads lines. LineByLine reads
// every line and looks at every body line: the plain reading the fast one must agree with.
enum class TSearchPath { Fast, LineByLine };

// Searches every body line of every page in document order and gives each matching line to sink; returns
// the number of matching lines. Raises EInOutError when the document cannot be read.
std::size_t SearchDocument(const std::string& dataPath, const TSearchPattern& pattern,
                           const TSearchSink& sink, TSearchPath path = TSearchPath::Fast);
