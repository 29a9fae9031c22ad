#include "store/Kodol.h"

#include <algorithm>
#include <utility>

#include "store/FragmentTable.h"

namespace {

void AppendDecoded(std::string& text, char byte) {
    std::string_view expansion = ExpansionOf[static_cast<unsigned char>(byte)];
    if (expansion.empty()) {
        text += byte;
    } else {
        text += expansion;
    }
}

}  // namespace

// Walks both halves backwards instead of building the half-reversed copy first, so each stored byte is
// touched once, and stops as soon as the text is long enough.
std::string DecodeLine(std::string_view stored, std::size_t maxLength) {
    std::size_t half = stored.size() / 2;
    std::string text;
    text.reserve(std::min(2 * stored.size(), maxLength));
    for (std::size_t i = 0; i < stored.size() && text.size() < maxLength; ++i) {
        std::size_t at = i < half ? half - 1 - i : stored.size() - 1 - (i - half);
        AppendDecoded(text, stored[at]);
    }
    if (text.size() > maxLength) text.resize(maxLength);
    return text;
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
