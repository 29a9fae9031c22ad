// The terminal input decoder on any bytes: a call never takes more bytes than it has; with the input
// complete it always takes some, and while more may come it waits only on a start of bounded length; a
// mouse report names a cell of the screen.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "vcl/TermInput.h"

namespace {

std::vector<TTermInput> DecodeAll(const TTermDecoder& decoder, std::string_view bytes) {
    std::vector<TTermInput> inputs;
    while (!bytes.empty()) {
        std::optional<TTermInput> input;
        std::size_t incomplete = decoder.Decode(bytes, false, input);
        FUZZ_CHECK(incomplete <= bytes.size());
        FUZZ_CHECK(incomplete > 0 || bytes.size() <= 32);
        std::size_t taken = decoder.Decode(bytes, true, input);
        FUZZ_CHECK(taken > 0 && taken <= bytes.size());
        if (input) {
            FUZZ_CHECK(input->Column >= 0 && input->Row >= 0);
            inputs.push_back(*input);
        }
        bytes.remove_prefix(taken);
    }
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr TKeyDialect dialects[] = {TKeyDialect::Xterm, TKeyDialect::Rxvt, TKeyDialect::LinuxConsole};
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    TTermDecoder decoder(dialects[data[0] % std::size(dialects)]);
    DecodeAll(decoder, bytes);
    return 0;
}
