// What a search pattern matches: the pattern in code page 852 as it is compared, its matches in the shown
// text of a line, and whether it can show at a place of a line's raw bytes.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/Markup.h"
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

// Text typed in UTF-8 as the document holds it, read as import reads a source: normalised to NFC, each
// character the byte it stands for. Raises TPatternError on a fault import would report, and on a line end
// or Ctrl-Z.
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

// Characters between two visible ones are hidden by markup, which begins with a byte of MarkupStarts, or
// by the line reader, which drops a CR that no LF follows.
constexpr bool StartsHiddenStretch(char c) {
    return StartsMarkup(c) || c == '\r';
}
