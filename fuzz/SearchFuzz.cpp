// The search's fast path on any document and pattern: it finds exactly the lines, spans and shown text
// that reading every line finds, with every option, on the document as given, on its encoded form, and on
// its bytes read as encoded (behind a CR, which the reader drops, so that no "#" begins the file): code
// bytes, lone CRs and Ctrl-Z wherever the input puts them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "store/Encoder.h"
#include "store/Utf8.h"
#include "tools/Search.h"

namespace {

std::vector<TSearchHit> Hits(const std::string& document, const TSearchPattern& pattern, TSearchPath path) {
    std::vector<TSearchHit> hits;
    std::size_t found = SearchDocument(
        document, pattern, [&](const TSearchHit& hit) { hits.push_back(hit); }, path);
    FUZZ_CHECK(found == hits.size());
    return hits;
}

bool Same(const std::vector<TSearchHit>& a, const std::vector<TSearchHit>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Page != b[i].Page || a[i].Line != b[i].Line || a[i].Shown != b[i].Shown ||
            a[i].Spans != b[i].Spans)
            return false;
    }
    return true;
}

void CompareBothPaths(const std::string& document, std::string_view bytes, const TSearchPattern& pattern) {
    WriteFile(document, bytes);
    FUZZ_CHECK(
        Same(Hits(document, pattern, TSearchPath::Fast), Hits(document, pattern, TSearchPath::LineByLine)));
}

}  // namespace

// The first byte chooses the options and the pattern's length (1 to 16 bytes of code page 852, given as
// the screen shows them); the rest is the document.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    unsigned char choice = static_cast<unsigned char>(input[0]);
    std::size_t length = std::min<std::size_t>(1 + (choice >> 4), input.size() - 1);
    std::string_view patternBytes = input.substr(1, length);
    std::string_view text = input.substr(1 + length);
    TSearchOptions options{(choice & 1) != 0, (choice & 2) != 0};
    std::string utf8 = (choice & 4) != 0 ? std::string(patternBytes) : ShownUtf8(patternBytes);
    try {
        TSearchPattern pattern(utf8, options);
        const std::string document = PrivateFile("text.dta");
        CompareBothPaths(document, text, pattern);
        CompareBothPaths(document, "\r" + std::string(text), pattern);
        std::string encoded;
        try {
            encoded = EncodeDocument(text);
        } catch (const TDocumentError&) {
            return 0;
        }
        CompareBothPaths(document, encoded, pattern);
    } catch (const TPatternError&) {
    }
    return 0;
}
