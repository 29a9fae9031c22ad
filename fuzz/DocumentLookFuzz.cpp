// The look of a file given as a document, on any bytes and names: the line is one line that names the
// file, a document gets none, and the UTF-8 rule of the look is utf8proc's at every position.
#include <utf8proc.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "store/DocumentLook.h"

namespace {

void CheckUtf8Rule(std::string_view bytes) {
    auto data = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        utf8proc_int32_t code;
        utf8proc_ssize_t length =
            utf8proc_iterate(data + at, static_cast<utf8proc_ssize_t>(bytes.size() - at), &code);
        std::size_t expected = length >= 2 ? static_cast<std::size_t>(length) : 0;
        FUZZ_CHECK(Utf8SequenceLength(bytes.substr(at)) == expected);
    }
}

}  // namespace

// The first byte's low bits choose how many of the next bytes are the file's name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t nameLength = input.empty() ? 0 : std::min<std::size_t>(data[0] & 15, input.size() - 1);
    std::string_view name = input.substr(input.empty() ? 0 : 1, nameLength);
    std::string_view bytes = input.substr(std::min(input.size(), 1 + nameLength));
    CheckUtf8Rule(bytes);
    std::optional<TDocumentLook> look = LookOfDocument(bytes);
    FUZZ_CHECK(look.has_value() || !bytes.empty());
    if (bytes.empty()) FUZZ_CHECK(look->Kind == TDocumentLook::TKind::Empty);
    std::optional<std::string> note = NoDocumentNote(name, bytes);
    FUZZ_CHECK(note.has_value() == look.has_value());
    if (note)
        FUZZ_CHECK(note->find('\n') == std::string::npos &&
                   note->find("folianta-tool import") != std::string::npos);
    return 0;
}
