// The language server's reading of its input: any bytes, fed to the framer whole and in pieces of the
// sizes the first bytes choose, give the same messages and faults, every body within the bound, and every
// body parses to JSON or is refused without a crash.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "tools/lsp/LspFraming.h"

namespace {

std::vector<TFramed> Framed(std::string_view bytes, std::string_view pieceSizes) {
    TLspFramer framer;
    std::vector<TFramed> out;
    TFramed framed;
    for (std::size_t at = 0, next = 0; at < bytes.size(); ++next) {
        std::size_t size = pieceSizes.empty()
                               ? bytes.size()
                               : 1 + static_cast<unsigned char>(pieceSizes[next % pieceSizes.size()]) % 64;
        framer.Feed(bytes.substr(at, size));
        at += std::min(size, bytes.size() - at);
        while (framer.Next(framed)) out.push_back(framed);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view sizes = input.substr(0, std::min<std::size_t>(4, input.size()));
    std::vector<TFramed> whole = Framed(input, {});
    std::vector<TFramed> pieces = Framed(input, sizes);
    FUZZ_CHECK(whole.size() == pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        FUZZ_CHECK(whole[i].Kind == pieces[i].Kind && whole[i].Body == pieces[i].Body);
        if (whole[i].Kind == TFramed::TKind::Fault) continue;
        FUZZ_CHECK(whole[i].Body.size() <= MaxMessageBody);
        nlohmann::json message = ParseMessageBody(whole[i].Body);
        if (!message.is_discarded()) FrameMessage(message);
    }
    return 0;
}
