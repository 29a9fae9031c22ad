// The plain forms "import --transliterate" writes for the typographic characters that code page 852 lacks:
// the quotation marks, dashes, spaces and signs of typeset Hungarian text (and of anything copied from a
// word processor or a web page), each as it was typed on a DOS keyboard. Only characters without a form
// of their own are here, and every plain form is one the code page holds, so a replacement never hides a
// character the document could have kept.
#pragma once

#include <algorithm>
#include <string_view>

#include "store/SourceText.h"

struct TTransliteration {
    char32_t Character;
    std::u32string_view Plain;  // empty: the character is dropped
};

// Sorted by character. « and » (Hungarian inner quotes), the bullet, the no-break space and the soft hyphen
// are in the code page, so they are not here.
inline constexpr TTransliteration kTransliterations[] = {
    {U'\u00A9', U"(c)"},                       // copyright sign
    {U'\u00AE', U"(R)"},                       // registered sign
    {U'\u2002', U" "},                         // en space
    {U'\u2003', U" "},                         // em space
    {U'\u2007', U"\u00A0"},                    // figure space: it does not break, nor does its plain form
    {U'\u2009', U" "},                         // thin space
    {U'\u200A', U" "},                         // hair space
    {U'\u200B', U""},                          // zero-width space
    {U'\u2010', U"-"},                         // hyphen
    {U'\u2011', U"-"},                         // non-breaking hyphen
    {U'\u2012', U"-"},                         // figure dash
    {U'\u2013', U"-"},                         // en dash, the Hungarian dash between words
    {U'\u2014', U"-"},                         // em dash
    {U'\u2015', U"-"},                         // horizontal bar
    {U'\u2018', U"'"},                         // left single quotation mark
    {U'\u2019', U"'"},                         // right single quotation mark, the typeset apostrophe
    {U'\u201A', U"'"},                         // single low-9 quotation mark
    {U'\u201B', U"'"},                         // single high-reversed-9 quotation mark
    {U'\u201C', U"\""},                        // left double quotation mark
    {U'\u201D', U"\""},                        // right double quotation mark, the Hungarian closing quote
    {U'\u201E', U"\""},                        // double low-9 quotation mark, the Hungarian opening quote
    {U'\u201F', U"\""},                        // double high-reversed-9 quotation mark
    {U'\u2026', U"..."},                       // horizontal ellipsis
    {U'\u202F', U"\u00A0"},                    // narrow no-break space, between the thousands of a number
    {U'\u2032', U"'"},                         // prime
    {U'\u2033', U"\""},                        // double prime
    {U'\u2039', U"<"},                         // single left-pointing angle quotation mark
    {U'\u203A', U">"},                         // single right-pointing angle quotation mark
    {U'\u2060', U""},                          // word joiner
    {U'\u20AC', U"EUR"},                       // euro sign
    {U'\u2122', U"(TM)"},                      // trade mark sign
    {U'\u2212', U"-"},                         // minus sign
    {U'\uFB01', U"fi"},                        // ligatures, as text copied from typeset pages holds them
    {U'\uFB02', U"fl"},     {U'\uFEFF', U""},  // zero-width no-break space: a byte-order mark inside the text
};

namespace transliteration_detail {

constexpr bool Sorted() {
    return std::is_sorted(std::begin(kTransliterations), std::end(kTransliterations),
                          [](const TTransliteration& a, const TTransliteration& b) {
                              return a.Character < b.Character;
                          }) &&
           std::adjacent_find(std::begin(kTransliterations), std::end(kTransliterations),
                              [](const TTransliteration& a, const TTransliteration& b) {
                                  return a.Character == b.Character;
                              }) == std::end(kTransliterations);
}

constexpr bool OnlyWhatTheCodePageLacks() {
    return std::all_of(
        std::begin(kTransliterations), std::end(kTransliterations), [](const TTransliteration& t) {
            return SourceByte(t.Character) < 0 &&
                   std::all_of(t.Plain.begin(), t.Plain.end(), [](char32_t c) { return SourceByte(c) >= 0; });
        });
}

static_assert(Sorted(), "the table is sorted by character, each once");
static_assert(OnlyWhatTheCodePageLacks(),
              "only characters code page 852 lacks are replaced, and only by characters it holds");

}  // namespace transliteration_detail

// The plain form of a character, or nullptr when the table has none.
constexpr const TTransliteration* FindTransliteration(char32_t character) {
    const auto* found =
        std::lower_bound(std::begin(kTransliterations), std::end(kTransliterations), character,
                         [](const TTransliteration& t, char32_t c) { return t.Character < c; });
    return found != std::end(kTransliterations) && found->Character == character ? found : nullptr;
}
