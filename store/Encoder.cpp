#include "store/Encoder.h"

#include <algorithm>
#include <vector>

#include "store/FragmentTable.h"
#include "store/Kodol.h"

namespace {

constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';
constexpr char CtrlZ = 26;

// The fragment to store at the start of text: the longest one that matches, or none.
const TFragment* FragmentAt(std::string_view text) {
    const TFragment* best = nullptr;
    for (const TFragment& fragment : FragmentTable) {
        bool longer = best == nullptr || fragment.Expansion.size() > best->Expansion.size();
        if (longer && text.starts_with(fragment.Expansion)) best = &fragment;
    }
    return best;
}

bool IsEndMark(std::string_view rest) {
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char byte) { return byte == CtrlZ; });
}

std::string UnencodableMessage(char byte, std::size_t column) {
    auto value = static_cast<unsigned char>(byte);
    if (byte == CarriageReturn) return "CR without LF: the reader would drop it";
    if (byte == CtrlZ && column == 1) return "Ctrl-Z at the start of a line: the reader would stop there";
    if (byte == CtrlZ) return "Ctrl-Z inside a line: the reader would cut the line there";
    return "byte " + std::to_string(value) + " is a code byte: the reader would expand it";
}

void CheckEncodable(std::string_view line, std::size_t lineNumber) {
    auto bad = std::find_if(line.begin(), line.end(), [](char byte) {
        return byte == CarriageReturn || byte == CtrlZ || IsCodeByte(static_cast<unsigned char>(byte));
    });
    if (bad == line.end()) return;
    std::size_t column = static_cast<std::size_t>(bad - line.begin()) + 1;
    throw TDocumentError(lineNumber, column, UnencodableMessage(*bad, column));
}

// A file whose first byte is "#" counts as plain. A CR in front of it changes that byte without changing
// any line, since the reader drops a CR that is not followed by LF.
void GuardFirstByte(std::string& stored) {
    if (stored.starts_with('#')) stored.insert(stored.begin(), CarriageReturn);
}

// Skips the rest of a physical line after a Ctrl-Z inside it. Returns where the next line starts, or npos
// when a second Ctrl-Z ends the data.
std::size_t SkipRestOfLine(std::string_view bytes, std::size_t pos) {
    std::size_t stop = bytes.find_first_of(std::string_view("\n\x1A", 2), pos);
    if (stop == std::string_view::npos) return bytes.size();
    return bytes[stop] == LineFeed ? stop + 1 : std::string_view::npos;
}

// Reads the line that starts at pos into line and returns where the next one starts (npos: end of data).
std::size_t ReadLine(std::string_view bytes, std::size_t pos, std::string& line) {
    while (pos < bytes.size()) {
        char byte = bytes[pos++];
        if (byte == LineFeed) return pos;
        if (byte == CtrlZ) return SkipRestOfLine(bytes, pos);
        bool terminator = byte == CarriageReturn && pos < bytes.size() && bytes[pos] == LineFeed;
        if (terminator) return pos + 1;
        if (byte != CarriageReturn) line += byte;
    }
    return pos;
}

// The lines of a file by the reader's rules: LF or CR LF ends a line, a lone CR is dropped, Ctrl-Z ends
// the data at the start of a line and the line's text inside it.
std::vector<std::string> ReadLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size() && bytes[pos] != CtrlZ) {
        pos = ReadLine(bytes, pos, lines.emplace_back());
    }
    return lines;
}

}  // namespace

std::string EncodeLine(std::string_view text) {
    std::string coded;
    coded.reserve(text.size());
    while (!text.empty()) {
        const TFragment* fragment = FragmentAt(text);
        std::size_t length = fragment != nullptr ? fragment->Expansion.size() : 1;
        coded += fragment != nullptr ? static_cast<char>(fragment->Code) : text.front();
        text.remove_prefix(length);
    }
    return HalfReverse(coded);
}

std::string EncodeDocument(std::string_view plain) {
    std::string stored;
    std::size_t lineNumber = 1;
    for (std::size_t start = 0; start < plain.size() && !IsEndMark(plain.substr(start)); ++lineNumber) {
        std::size_t end = std::min(plain.find(LineFeed, start), plain.size());
        std::string_view line = plain.substr(start, end - start);
        if (end < plain.size() && line.ends_with(CarriageReturn)) line.remove_suffix(1);
        CheckEncodable(line, lineNumber);
        stored += EncodeLine(line);
        stored += LineFeed;
        start = end + 1;
    }
    GuardFirstByte(stored);
    return stored;
}

std::string DecodeDocument(std::string_view stored) {
    if (stored.starts_with('#')) {
        throw TDocumentError(1, 1, "the file begins with \"#\": the reader takes it as plain, not encoded");
    }
    std::string text;
    for (const std::string& line : ReadLines(stored)) {
        text += DecodeLine(line);
        text += LineFeed;
    }
    return text;
}
