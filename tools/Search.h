// The whole-document search: a pattern looked for in what the reader shows of every body line, the
// visible characters of its first 80 columns after the markup scan, so that a colour code or a hidden
// span inside a word does not break the word.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/ShortString.h"
#include "tools/SearchFold.h"

struct TSearchOptions {
    bool CaseSensitive = false;
    bool FoldAccents = false;  // "a" finds "á" and "ä", "o" finds "ő", and so on
};

// A pattern the search cannot look for, or a name given in UTF-8 that code page 852 cannot hold; the
// message says why.
class TPatternError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Text typed in UTF-8 as the document holds it, each character as the byte that shows it on the screen.
std::string CodePage852FromUtf8(std::string_view utf8);

// A match: the columns [Begin, End) of the shown text, counted from 0.
struct TSpan {
    std::size_t Begin = 0;
    std::size_t End = 0;
    friend bool operator==(const TSpan&, const TSpan&) = default;
};

class TSearchPattern {
public:
    // The pattern as UTF-8; raises TPatternError when it is empty, not UTF-8, or holds a character that
    // code page 852 lacks.
    TSearchPattern(std::string_view utf8, TSearchOptions options);

    // The matches in the shown text of a line (code page 852), leftmost first and not overlapping.
    std::vector<TSpan> Find(std::string_view shown) const;

    // The pattern in code page 852 as it is compared, and the map every byte is compared through.
    const std::string& Folded() const { return folded_; }
    const TByteMap& Fold() const { return fold_; }

    // Whether the pattern can show in a line whose text holds at position at the byte it is compared with
    // at pivot: false only when the bytes around rule it out. The visible characters of a line are its
    // bytes with stretches of markup left out, and every such stretch begins with "^", "{", "\" or a
    // lone CR and ends with "}", "{", the byte after a "^" or "{" code, or a CR; so wherever the
    // neighbours of the pivot differ from the pattern without such a byte, the pattern cannot stand there.
    bool MayShowAt(std::string_view text, std::size_t at, std::size_t pivot) const;

private:
    const TByteMap& fold_;
    std::string folded_;
};

// A matching line: its page, its number among the page's body lines from 1, and its shown text.
struct TSearchHit {
    TPageName Page;
    std::size_t Line = 0;
    std::string Shown;  // code page 852, at most 80 characters
    std::vector<TSpan> Spans;
};

using TSearchSink = std::function<void(const TSearchHit&)>;

// Fast: a plain document is looked through for the bytes the pattern could show at, and only the lines
// that hold them are read as the reader reads lines; an encoded one is read line by line, and only the
// lines whose text holds those bytes are looked at. LineByLine reads every line and looks at every body
// line: the plain reading the fast one must agree with.
enum class TSearchPath { Fast, LineByLine };

// Searches every body line of every page in document order and gives each matching line to sink; returns
// the number of matching lines. Raises EInOutError when the document cannot be read.
std::size_t SearchDocument(const std::string& dataPath, const TSearchPattern& pattern,
                           const TSearchSink& sink, TSearchPath path = TSearchPath::Fast);
