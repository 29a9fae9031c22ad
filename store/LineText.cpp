#include "store/LineText.h"

#include <algorithm>

#include "store/Kodol.h"

namespace {

// An encoded line of up to this many bytes is read once and decoded whole. A longer one is read in parts
// of this size to measure its text, and read again for the bytes its text begins with, which lie before its
// middle.
constexpr std::size_t EncodedPart = 4096;

}  // namespace

std::uint64_t ReadLineText(TTextReader& reader, bool Encoded, std::string& text, std::size_t maxLength) {
    if (!Encoded) {
        reader.ReadLine(text, maxLength);
        return reader.LastLineLength();
    }
    std::size_t part = maxLength >= WholeLine / 2 ? WholeLine : std::max(EncodedPart, 2 * maxLength + 1);
    std::int64_t start = reader.TextPos();
    std::string stored;
    if (reader.ReadLinePart(stored, part)) {
        text = DecodeLine(stored, maxLength);
        return DecodedLength(stored);
    }
    std::uint64_t length = DecodedLength(stored);
    bool ended = false;
    while (!ended) {
        ended = reader.ReadLinePart(stored, part);
        length += DecodedLength(stored);
    }
    std::uint64_t middle = reader.LastLineLength() / 2;
    std::uint64_t from = middle - std::min<std::uint64_t>(middle, maxLength);
    reader.SeekText(start);
    reader.ReadLine(stored, static_cast<std::size_t>(middle - from), from);
    text = DecodeFirstHalf(stored, maxLength);
    return length;
}
