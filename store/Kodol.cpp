#include "store/Kodol.h"

#include <algorithm>

std::string DecodeLine(std::string_view stored) {
    std::string line(stored);
    std::size_t half = line.size() / 2;
    std::reverse(line.begin(), line.begin() + half);
    std::reverse(line.begin() + half, line.end());
    return line;
}
