// Edits as a client sends them, applied to an open document one after the other, against the same edits
// made to a plain string: the same text, the same positions for every byte, and the same diagnostics,
// imported again line by line after some of the edits, as a document opened afresh with that text. The input
// spells a text and its edits in an alphabet of the pieces a source is made of (markup, line ends, accented
// letters, box drawing, a character outside the BMP), so that every input is UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "tools/lsp/LspDiagnostics.h"
#include "tools/lsp/LspDocument.h"

namespace {

constexpr std::string_view Alphabet[] = {
    "#",  "START", "HELP",   " ",      "{",          "\\",     "}",      "^",      "b", "O", "x",  "\n",
    "\r", "\r\n",  "\u00E9", "\u2554", "\U0001F600", "\u201E", "\uFEFF", "\u0301", "a", "0", "\t", "G",
};

class TInput {
public:
    explicit TInput(std::string_view bytes) : bytes_(bytes) {}
    bool More() const { return at_ < bytes_.size(); }
    unsigned Byte() { return More() ? static_cast<unsigned char>(bytes_[at_++]) : 0; }
    std::string Text() {
        std::string text;
        for (unsigned length = Byte() % 24; length > 0 && More(); --length)
            text += Alphabet[Byte() % std::size(Alphabet)];
        return text;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

nlohmann::json Position(TInput& input) {
    return {{"line", input.Byte() % 12}, {"character", input.Byte() % 40}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TInput input(std::string_view(reinterpret_cast<const char*>(data), size));
    TPositionEncoding encoding = input.Byte() % 2 == 0 ? TPositionEncoding::Utf16 : TPositionEncoding::Utf8;
    std::string expected = input.Text() + input.Text();
    TLspDocument edited("file:///fuzz", 1, expected, encoding);
    TLspDiagnostics diagnostics;  // imports again only what each edit touched
    diagnostics.Publish(edited);
    for (int edits = 0; input.More() && edits < 16; ++edits) {
        nlohmann::json change = {{"range", {{"start", Position(input)}, {"end", Position(input)}}},
                                 {"text", input.Text()}};
        TLspDocument before("file:///fuzz", 1, expected, encoding);
        TByteRange range = before.Range(change["range"]);
        expected.replace(range.Begin, range.End - range.Begin, change["text"].get<std::string>());
        edited.ApplyChange(change);
        FUZZ_CHECK(edited.Text() == expected);
        if (input.Byte() % 2 == 0) diagnostics.Publish(edited);
    }
    TLspDocument fresh("file:///fuzz", 1, expected, encoding);
    FUZZ_CHECK(edited.LineCount() == fresh.LineCount());
    for (std::size_t offset = 0; offset <= expected.size(); ++offset)
        FUZZ_CHECK(edited.Position(offset) == fresh.Position(offset));
    FUZZ_CHECK(diagnostics.Publish(edited) == TLspDiagnostics().Publish(fresh));
    return 0;
}
