#include "store/Kodol.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "store/FragmentTable.h"

namespace {

// The text of each byte value packed for one 4-byte store, and its length, in 8 bytes: decoding then
// costs a load, a store and an add per byte.
struct TPackedText {
    char Text[4];
    std::uint32_t Length;
};

constexpr std::array<TPackedText, 256> PackedText = [] {
    std::array<TPackedText, 256> table{};
    for (int byte = 0; byte < 256; ++byte) table[byte] = {{static_cast<char>(byte)}, 1};
    for (const TFragment& fragment : FragmentTable) {
        TPackedText& packed = table[fragment.Code];
        std::copy(fragment.Expansion.begin(), fragment.Expansion.end(), packed.Text);
        packed.Length = static_cast<std::uint32_t>(fragment.Expansion.size());
    }
    return table;
}();

constexpr std::size_t MaxExpansion = sizeof(TPackedText::Text);
static_assert(std::all_of(FragmentTable.begin(), FragmentTable.end(), [](const TFragment& fragment) {
    return fragment.Expansion.size() < MaxExpansion;
}));

// The text of each pair of stored bytes, the later byte's text first as it decodes, packed for one
// 8-byte store with its length: decoding then costs a load, a store and an add per two bytes. The
// 512 KiB table is built from PackedText on first use.
struct alignas(8) TPairText {
    char Text[2 * (MaxExpansion - 1)];
    unsigned char Length;
};
static_assert(sizeof(TPairText) == 8);

struct TPairTable {
    std::array<TPairText, 65536> Pairs;

    TPairTable() {
        for (int earlier = 0; earlier < 256; ++earlier)
            for (int later = 0; later < 256; ++later) {
                const char bytes[2] = {static_cast<char>(earlier), static_cast<char>(later)};
                const TPackedText& first = PackedText[later];
                const TPackedText& second = PackedText[earlier];
                TPairText& pair = Pairs[Index(bytes)];
                std::memcpy(pair.Text, first.Text, first.Length);
                std::memcpy(pair.Text + first.Length, second.Text, second.Length);
                pair.Length = static_cast<unsigned char>(first.Length + second.Length);
            }
    }

    // The two bytes as they lie in memory, read at once; the table is built by the same reading, so it
    // holds on either byte order.
    static std::uint16_t Index(const char* pair) {
        std::uint16_t index;
        std::memcpy(&index, pair, sizeof index);
        return index;
    }
};

const TPairTable& PairTable() {
    static const std::unique_ptr<const TPairTable> table = std::make_unique<const TPairTable>();
    return *table;
}

// Decodes the bytes from end backwards down to begin, two at a time. A pair's store reaches 8 bytes past
// the text before it, which is at most 3 characters a byte, so out needs room for MaxExpansion bytes for
// each byte, as with single bytes.
char* PutTextBackwards(char* out, const char* begin, const char* end, const TPairTable& table) {
    auto putPair = [&](const char* pair) {
        const TPairText& text = table.Pairs[TPairTable::Index(pair)];
        std::memcpy(out, &text, sizeof text);
        out += text.Length;
    };
    for (; end - begin >= 4; end -= 4) {
        putPair(end - 2);
        putPair(end - 4);
    }
    if (end - begin >= 2) {
        putPair(end - 2);
        end -= 2;
    }
    if (end != begin) {
        const TPackedText& packed = PackedText[static_cast<unsigned char>(end[-1])];
        std::memcpy(out, packed.Text, MaxExpansion);
        out += packed.Length;
    }
    return out;
}

// Walks both halves backwards instead of building the half-reversed copy first, so each stored byte is
// touched once. Every byte gives at least one character, so no more than count bytes are decoded; out
// has room for MaxExpansion bytes for each. Returns the end of the text.
char* Decode(char* out, std::string_view stored, std::size_t count) {
    const char* first = stored.data();
    const char* middle = first + stored.size() / 2;
    std::size_t fromFirstHalf = std::min(count, stored.size() / 2);
    const TPairTable& table = PairTable();
    out = PutTextBackwards(out, middle - fromFirstHalf, middle, table);
    std::size_t fromSecondHalf = count - fromFirstHalf;
    return PutTextBackwards(out, first + stored.size() - fromSecondHalf, first + stored.size(), table);
}

// Lines up to this long are decoded into a buffer on the stack and copied once into a string of their
// length; longer ones into a string with room for the longest text, then cut.
constexpr std::size_t StackLine = 256;

}  // namespace

std::string DecodeLine(std::string_view stored, std::size_t maxLength) {
    std::size_t count = std::min(stored.size(), maxLength);
    if (count <= StackLine) {
        char buffer[MaxExpansion * StackLine];
        std::size_t length = static_cast<std::size_t>(Decode(buffer, stored, count) - buffer);
        return std::string(buffer, std::min(length, maxLength));
    }
    std::string text(MaxExpansion * count, '\0');
    text.resize(
        std::min(static_cast<std::size_t>(Decode(text.data(), stored, count) - text.data()), maxLength));
    return text;
}

void DecodeLine(std::string_view stored, std::string& text) {
    text.resize(MaxExpansion * stored.size());
    text.resize(static_cast<std::size_t>(Decode(text.data(), stored, stored.size()) - text.data()));
}

std::string DecodeFirstHalf(std::string_view halfEnd, std::size_t maxLength) {
    std::size_t count = std::min(halfEnd.size(), maxLength);
    std::string text(MaxExpansion * count, '\0');
    const char* end = halfEnd.data() + halfEnd.size();
    text.resize(std::min(
        static_cast<std::size_t>(PutTextBackwards(text.data(), end - count, end, PairTable()) - text.data()),
        maxLength));
    return text;
}

std::uint64_t DecodedLength(std::string_view stored) {
    std::uint64_t length = 0;
    for (char byte : stored) length += PackedText[static_cast<unsigned char>(byte)].Length;
    return length;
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
