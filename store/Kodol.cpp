#include "store/Kodol.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "store/FragmentTable.h"

namespace {

// The text of each byte value packed for one 4-byte store, and its length: decoding then costs a load,
// a store and an add per byte.
struct TPackedText {
    char Text[4];
    std::size_t Length;
};

constexpr std::array<TPackedText, 256> PackedText = [] {
    std::array<TPackedText, 256> table{};
    for (int byte = 0; byte < 256; ++byte) table[byte] = {{static_cast<char>(byte)}, 1};
    for (const TFragment& fragment : FragmentTable) {
        TPackedText& packed = table[fragment.Code];
        std::copy(fragment.Expansion.begin(), fragment.Expansion.end(), packed.Text);
        packed.Length = fragment.Expansion.size();
    }
    return table;
}();

static_assert(std::all_of(FragmentTable.begin(), FragmentTable.end(),
                          [](const TFragment& fragment) { return fragment.Expansion.size() <= 4; }));

char* PutText(char* out, char byte) {
    const TPackedText& packed = PackedText[static_cast<unsigned char>(byte)];
    std::memcpy(out, packed.Text, sizeof packed.Text);
    return out + packed.Length;
}

}  // namespace

// Walks both halves backwards instead of building the half-reversed copy first, so each stored byte is
// touched once. Every byte gives at least one character, so no more than maxLength bytes are decoded.
std::string DecodeLine(std::string_view stored, std::size_t maxLength) {
    std::size_t half = stored.size() / 2;
    std::size_t count = std::min(stored.size(), maxLength);
    std::string text(4 * count, '\0');
    char* out = text.data();
    for (std::size_t i = half; i > 0 && count > 0; --count) out = PutText(out, stored[--i]);
    for (std::size_t i = stored.size(); count > 0; --count) out = PutText(out, stored[--i]);
    text.resize(std::min(static_cast<std::size_t>(out - text.data()), maxLength));
    return text;
}

bool DecodedStartsWith(std::string_view stored, char ch) {
    if (stored.empty()) return false;
    char first = stored[stored.size() < 2 ? 0 : stored.size() / 2 - 1];
    return PackedText[static_cast<unsigned char>(first)].Text[0] == ch;
}

void ExpandCode(std::string& line, std::string_view expansion, char code) {
    std::string expanded;
    expanded.reserve(line.size());
    for (char byte : line) {
        if (byte == code) {
            expanded += expansion;
        } else {
            expanded += byte;
        }
    }
    line = std::move(expanded);
}

std::string HalfReverse(std::string_view line) {
    std::string reversed(line);
    auto middle = reversed.begin() + reversed.size() / 2;
    std::reverse(reversed.begin(), middle);
    std::reverse(middle, reversed.end());
    return reversed;
}
