// DecodeLine against the decoder taken literally: the half-reversal, then 47 steps that each replace
// one code byte by its expansion with a search from the start of the line for every replacement. Also:
// a decoded prefix of every length is the prefix of the decoded line, decoding into a used string gives
// the same, the first half alone decodes to the start of the line, and EncodeLine is undone by
// DecodeLine.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "store/Encoder.h"
#include "store/FragmentTable.h"
#include "store/Kodol.h"

namespace {

constexpr auto Steps = [] {
    std::array<unsigned char, 47> steps{215, 214, 221, 221};
    std::size_t n = 4;
    for (int code = 222; code <= 248; ++code) steps[n++] = static_cast<unsigned char>(code);
    for (int code : {250, 251, 252, 253, 255, 12, 11, 9, 8, 7, 6, 5, 4, 3, 1, 0})
        steps[n++] = static_cast<unsigned char>(code);
    return steps;
}();
static_assert(Steps[30] == 248 && Steps[46] == 0);

// Insert the expansion in front of the first occurrence of the code, then delete the code, until
// none is left.
void ExpandStep(std::string& line, std::string_view expansion, char code) {
    for (std::size_t at = line.find(code); at != std::string::npos; at = line.find(code)) {
        line.insert(at, expansion);
        line.erase(line.find(code), 1);
    }
}

std::string ReferenceDecode(std::string_view stored) {
    std::string line(stored);
    auto middle = line.begin() + line.size() / 2;
    std::reverse(line.begin(), middle);
    std::reverse(middle, line.end());
    for (unsigned char code : Steps) ExpandStep(line, ExpansionOf[code], static_cast<char>(code));
    return line;
}

bool Storable(char byte) {
    return !IsCodeByte(static_cast<unsigned char>(byte)) && byte != '\n' && byte != '\r' && byte != 26;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view stored(reinterpret_cast<const char*>(data), size);
    std::string text = DecodeLine(stored);
    FUZZ_CHECK(text == ReferenceDecode(stored));
    auto checkPrefix = [&](std::size_t length) {
        FUZZ_CHECK(DecodeLine(stored, length) == text.substr(0, length));
    };
    for (std::size_t length = 0; length <= std::min<std::size_t>(size + 1, 80); ++length) checkPrefix(length);
    for (std::size_t length : {std::size_t{255}, std::size_t{256}, size / 2, size}) checkPrefix(length);
    std::string reused = "earlier text of another line";
    DecodeLine(stored, reused);
    FUZZ_CHECK(reused == text);
    std::string_view firstHalf = stored.substr(0, size / 2);
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, size})
        FUZZ_CHECK(DecodeFirstHalf(firstHalf, length) ==
                   text.substr(0, std::min<std::uint64_t>(length, DecodedLength(firstHalf))));

    std::string plain;
    std::copy_if(stored.begin(), stored.end(), std::back_inserter(plain), Storable);
    FUZZ_CHECK(DecodeLine(EncodeLine(plain)) == plain);
    return 0;
}
