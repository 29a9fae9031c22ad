#include "tools/SearchPattern.h"

#include <utf8proc.h>

#include "store/SourceText.h"

namespace {

// The grapheme cluster (a letter and its combining accents) that begins at code point column (from 1) of
// text, as typed; empty where an invalid byte stands. Columns count as import's messages count them.
std::string ClusterAt(std::string_view text, std::size_t column) {
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto next = [&](std::size_t at, utf8proc_int32_t& character) {
        return utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &character);
    };
    std::size_t at = 0;
    for (utf8proc_int32_t character; column > 1 && at < text.size(); --column) {
        utf8proc_ssize_t length = next(at, character);
        at += length < 0 ? 1 : static_cast<std::size_t>(length);
    }
    std::size_t begin = at;
    utf8proc_int32_t previous = -1, state = 0;
    for (utf8proc_int32_t character; at < text.size(); previous = character) {
        utf8proc_ssize_t length = next(at, character);
        if (length < 0 || (previous >= 0 && utf8proc_grapheme_break_stateful(previous, character, &state)))
            break;
        at += static_cast<std::size_t>(length);
    }
    return std::string(text.substr(begin, at - begin));
}

}  // namespace

// The text as import reads a source (store/SourceText.h): normalised to NFC, so that a pattern typed with
// decomposed letters (macOS writes "ö" as "o" and a combining diaeresis) finds the letter the document
// holds, and each character the byte it stands for: a tab is byte 9, a DOS symbol its control byte. The
// line structure cannot stand inside a line. A character without a byte is named as typed: import's
// message would offer its --transliterate, which a pattern does not take.
std::string CodePage852FromUtf8(std::string_view utf8) {
    if (utf8.find('\n') != std::string_view::npos)
        throw TPatternError("a line end or Ctrl-Z cannot stand inside a line");
    TImportedSource imported = ImportSource(utf8);
    if (imported.ErrorCount > 0) {
        // Import counts columns after a byte-order mark.
        if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
        std::string cluster = ClusterAt(utf8, imported.Errors.front().Column);
        if (cluster.empty()) throw TPatternError(imported.Errors.front().Message);
        throw TPatternError("\"" + cluster + "\" is no character of code page 852");
    }
    if (imported.Document.find_first_of("\r\x1A") != std::string::npos)
        throw TPatternError("a line end or Ctrl-Z cannot stand inside a line");
    return std::move(imported.Document);
}

namespace {

// Whether the byte at q may be the last of a hidden stretch: the "}" of a hidden span, a mark of one byte
// (a link's "{"), the byte after a mark's first byte (a colour code's; a dropped CR may stand between), or
// a dropped CR.
bool MayEndHiddenStretch(std::string_view text, std::size_t q) {
    char c = text[q];
    if (c == '}' || StartsHiddenStretch(c)) return true;
    return q > 0 && StartsHiddenStretch(text[q - 1]);
}

}  // namespace

TSearchPattern::TSearchPattern(std::string_view utf8, TSearchOptions options)
    : fold_(Folds[!options.CaseSensitive][options.FoldAccents]) {
    // Empty also where import's reading leaves nothing, as of a byte-order mark alone.
    for (char c : CodePage852FromUtf8(utf8))
        folded_ += static_cast<char>(fold_[static_cast<unsigned char>(c)]);
    if (folded_.empty()) throw TPatternError("the pattern is empty");
}

std::vector<TSpan> TSearchPattern::Find(std::string_view shown) const {
    std::vector<TSpan> spans;
    const std::size_t m = folded_.size();
    for (std::size_t i = 0; i + m <= shown.size();) {
        std::size_t j = 0;
        while (j < m &&
               fold_[static_cast<unsigned char>(shown[i + j])] == static_cast<unsigned char>(folded_[j]))
            ++j;
        if (j == m) {
            spans.push_back({i, i + m});
            i += m;
        } else {
            ++i;
        }
    }
    return spans;
}

bool TSearchPattern::MayShowAt(std::string_view text, std::size_t at, std::size_t pivot) const {
    const std::size_t m = folded_.size();
    auto same = [&](std::size_t q, std::size_t j) {
        return fold_[static_cast<unsigned char>(text[q])] == static_cast<unsigned char>(folded_[j]);
    };
    if (at < pivot || at >= text.size() || !same(at, pivot)) return false;
    for (std::size_t j = pivot + 1; j < m; ++j) {
        std::size_t q = at + (j - pivot);
        if (q >= text.size()) return false;
        if (StartsHiddenStretch(text[q])) break;
        if (!same(q, j)) return false;
    }
    for (std::size_t j = pivot; j-- > 0;) {
        std::size_t q = at - (pivot - j);
        if (MayEndHiddenStretch(text, q)) break;
        if (!same(q, j)) return false;
    }
    return true;
}
