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
// touched once.
std::string DecodeLine(std::string_view stored) {
    std::string_view first = stored.substr(0, stored.size() / 2);
    std::string_view second = stored.substr(first.size());
    std::string text;
    text.reserve(2 * stored.size());
    std::for_each(first.rbegin(), first.rend(), [&](char byte) { AppendDecoded(text, byte); });
    std::for_each(second.rbegin(), second.rend(), [&](char byte) { AppendDecoded(text, byte); });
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
