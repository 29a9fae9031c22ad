#include "store/Encoder.h"

#include "store/FragmentTable.h"
#include "store/Kodol.h"
#include "store/PageHeader.h"
#include "store/TextReader.h"

namespace {

constexpr char CarriageReturn = '\r';

// The fragment to store at the start of text: the longest one that matches, or none.
const TFragment* FragmentAt(std::string_view text) {
    const TFragment* best = nullptr;
    for (const TFragment& fragment : FragmentTable) {
        bool longer = best == nullptr || fragment.Expansion.size() > best->Expansion.size();
        if (longer && text.starts_with(fragment.Expansion)) best = &fragment;
    }
    return best;
}

std::string_view TerminatorOf(TLineEnd end) {
    switch (end) {
        case TLineEnd::LF:
            return "\n";
        case TLineEnd::CRLF:
            return "\r\n";
        case TLineEnd::None:
            break;
    }
    return "";
}

std::string UnencodableMessage(char byte) {
    if (byte == CarriageReturn) return "CR without LF: the reader would drop it";
    if (byte == CtrlZ) return "Ctrl-Z inside a line: the reader would cut the line there";
    return "byte " + std::to_string(static_cast<unsigned char>(byte)) +
           " is a code byte: the reader would expand it";
}

// The encoded file holds a line only when the reader gives back exactly its bytes: no byte the reader
// drops (a lone CR) or cuts at (Ctrl-Z), and no code byte, which the decoder would expand.
void CheckEncodable(std::string_view raw, std::string_view line, std::size_t lineNumber) {
    std::size_t column = 0;
    while (column < line.size() && raw[column] == line[column] &&
           !IsCodeByte(static_cast<unsigned char>(line[column])))
        ++column;
    if (column < line.size() || column < raw.size())
        throw TDocumentError(lineNumber, column + 1, UnencodableMessage(raw[column]));
}

// A file whose first byte is "#" counts as plain. A CR in front of it changes that byte without changing
// any line, since the reader drops a CR that is not followed by LF.
void GuardFirstByte(std::string& stored) {
    if (BeginsPlain(stored)) stored.insert(stored.begin(), CarriageReturn);
}

// Calls each(raw, line, end) for every line the reader reads from bytes, raw being the line's bytes
// without its terminator. Returns where the data ends: the bytes from there on the reader never reads.
template <typename TEach>
std::size_t ForEachLine(std::string_view bytes, TEach each) {
    TTextReader reader(TInMemory{bytes});
    std::string line;
    auto start = static_cast<std::size_t>(reader.TextPos());
    while (!reader.Eof()) {
        reader.ReadLine(line);
        auto next = static_cast<std::size_t>(reader.TextPos());
        std::string_view raw = bytes.substr(start, next - start);
        raw.remove_suffix(TerminatorOf(reader.LastLineEnd()).size());
        each(raw, line, reader.LastLineEnd());
        start = next;
    }
    return start;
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

// Every line keeps its terminator, and what follows the end of the data (DOS editors' Ctrl-Z end mark)
// is kept as it stands, so decoding gives back every byte.
std::string EncodeDocument(std::string_view plain) {
    std::string stored;
    std::size_t lineNumber = 0;
    std::size_t dataEnd =
        ForEachLine(plain, [&](std::string_view raw, const std::string& line, TLineEnd end) {
            CheckEncodable(raw, line, ++lineNumber);
            stored += EncodeLine(line);
            stored += TerminatorOf(end);
        });
    stored += plain.substr(dataEnd);
    GuardFirstByte(stored);
    return stored;
}

std::string DecodeDocument(std::string_view stored) {
    if (BeginsPlain(stored)) {
        throw TDocumentError(1, 1, "the file begins with \"#\": the reader takes it as plain, not encoded");
    }
    std::string text;
    bool atLineStart = true;
    std::size_t dataEnd = ForEachLine(stored, [&](std::string_view, const std::string& line, TLineEnd end) {
        text += DecodeLine(line);
        text += TerminatorOf(end);
        atLineStart = end != TLineEnd::None;
    });
    // Data that ended inside a line (a second Ctrl-Z after one that cut it) would read on in a plain file
    // if what follows were kept, so only an end mark at the start of a line is kept.
    if (atLineStart) text += stored.substr(dataEnd);
    return text;
}
