#include "tools/SearchPattern.h"

#include "store/SourceText.h"

// The text as import reads a source (store/SourceText.h): normalised to NFC, as a pattern typed where
// letters are decomposed (macOS writes "ö" as "o" and a combining diaeresis) finds the letter the document
// holds, and each character the byte it stands for: a tab is byte 9, a DOS symbol its control byte. The line
// structure cannot stand inside a line.
std::string CodePage852FromUtf8(std::string_view utf8) {
    TImportedSource imported = ImportSource(utf8);
    if (imported.ErrorCount > 0) throw TPatternError(imported.Errors.front().Message);
    if (imported.Document.find_first_of("\n\r\x1A") != std::string::npos)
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
    if (utf8.empty()) throw TPatternError("the pattern is empty");
    for (char c : CodePage852FromUtf8(utf8))
        folded_ += static_cast<char>(fold_[static_cast<unsigned char>(c)]);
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
