#include "vcl/TermTooSmall.h"

#include <algorithm>
#include <string_view>

namespace {

// A size stays on one line: its parts are joined by no-break spaces until the lines are made.
constexpr std::string_view NoBreakSpace = "\xc2\xa0";

std::string SizeText(TTextGrid size) {
    return std::to_string(size.Columns) + std::string(NoBreakSpace) + "\xc3\x97" + std::string(NoBreakSpace) +
           std::to_string(size.Rows);
}

// The message's sentences, most needed first: each starts a line of its own.
std::vector<std::string> Sentences(TTextGrid has, TTextGrid needs) {
    return {"The terminal is " + SizeText(has) + "; Folianta needs " + SizeText(needs) + ".",
            "Make the terminal larger; Alt+X quits."};
}

// The columns a UTF-8 text takes: one for each character.
int Width(std::string_view text) {
    return static_cast<int>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// The bytes of the first count characters.
std::size_t PrefixBytes(std::string_view text, int count) {
    std::size_t at = 0;
    for (int n = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xc0) != 0x80 && n++ == count) break;
    return at;
}

// Lines of at most width characters, broken at spaces; only a word longer than a line is cut.
std::vector<std::string> Wrapped(std::string_view text, int width) {
    std::vector<std::string> lines;
    std::string line;
    auto push = [&] {
        if (!line.empty()) lines.push_back(line);
        line.clear();
    };
    while (!text.empty()) {
        std::size_t end = text.find(' ');
        std::string_view word = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (word.empty()) continue;
        if (!line.empty() && Width(line) + 1 + Width(word) > width) push();
        while (Width(word) > width) {
            push();
            std::size_t cut = PrefixBytes(word, width);
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        if (word.empty()) continue;
        if (!line.empty()) line += ' ';
        line += word;
    }
    push();
    return lines;
}

std::string WithPlainSpaces(std::string text) {
    for (std::size_t at; (at = text.find(NoBreakSpace)) != text.npos;)
        text.replace(at, NoBreakSpace.size(), " ");
    return text;
}

}  // namespace

std::vector<TPlacedLine> TooSmallMessage(TTextGrid has, TTextGrid needs) {
    int columns = std::max(1, has.Columns), rows = std::max(1, has.Rows);
    std::vector<std::string> lines;
    for (const std::string& sentence : Sentences(has, needs)) {
        std::vector<std::string> more = Wrapped(sentence, columns);
        if (!lines.empty() && lines.size() + more.size() > static_cast<std::size_t>(rows)) break;
        lines.insert(lines.end(), more.begin(), more.end());
    }
    lines.resize(std::min(lines.size(), static_cast<std::size_t>(rows)));
    std::vector<TPlacedLine> placed;
    int top = (rows - static_cast<int>(lines.size())) / 2;
    for (const std::string& line : lines) {
        std::string text = WithPlainSpaces(line);
        placed.push_back({(columns - Width(text)) / 2, top++, text});
    }
    return placed;
}
