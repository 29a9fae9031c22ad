#include "store/Encoder.h"

#include <array>
#include <bit>
#include <cstdint>

#include "store/FragmentTable.h"
#include "store/Kodol.h"
#include "store/PageHeader.h"
#include "store/TextReader.h"
#include "store/Utf8.h"

namespace {

constexpr char CarriageReturn = '\r';

// For each byte, the fragments whose expansion begins with it, as bits by their place in FragmentTable:
// a text is compared only with the few fragments that can match at its start.
static_assert(FragmentTable.size() <= 64);
constexpr std::array<std::uint64_t, 256> FragmentsStartingWith = [] {
    std::array<std::uint64_t, 256> table{};
    for (std::size_t i = 0; i < FragmentTable.size(); ++i)
        table[static_cast<unsigned char>(FragmentTable[i].Expansion.front())] |= std::uint64_t{1} << i;
    return table;
}();

// The fragment to store at the start of text: the longest one that matches, the first of the table among
// those as long, or none.
const TFragment* FragmentAt(std::string_view text) {
    const TFragment* best = nullptr;
    for (std::uint64_t candidates = FragmentsStartingWith[static_cast<unsigned char>(text.front())];
         candidates != 0; candidates &= candidates - 1) {
        const TFragment& fragment = FragmentTable[static_cast<std::size_t>(std::countr_zero(candidates))];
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

// A code byte is named as the character a plain document shows for it, and the fragment it would turn into.
std::string UnencodableMessage(char byte) {
    if (byte == CarriageReturn) return "CR without LF: the reader would drop it";
    if (byte == CtrlZ) return "Ctrl-Z inside a line: the reader would cut the line there";
    auto code = static_cast<unsigned char>(byte);
    std::string fragment = "\"" + ShownUtf8(ExpansionOf[code]) + "\"";
    return ShownCharacterName(code) + " cannot be stored in the encoded form, where its byte stands for " +
           fragment + ": the reader would show " + fragment + " (a plain document holds it)";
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

std::string Size(std::size_t bytes) {
    constexpr std::size_t MiB = 1 << 20;
    return bytes % MiB == 0 ? std::to_string(bytes / MiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// Whole documents go through the coder in pieces, so that the reader's positions inside a piece stay far
// below 2 GiB whatever the document's size.
std::string CodeWhole(TDocumentCoder::TWay way, std::string_view document) {
    constexpr std::size_t Piece = 1 << 20;
    TDocumentCoder coder(way);
    std::string result;
    for (std::size_t at = 0; at < document.size(); at += Piece) coder.Put(document.substr(at, Piece), result);
    coder.Finish(result);
    return result;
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
    return CodeWhole(TDocumentCoder::TWay::Encode, plain);
}

std::string DecodeDocument(std::string_view stored) {
    return CodeWhole(TDocumentCoder::TWay::Decode, stored);
}

// Every LF ends a line, whatever came before it in the line (a Ctrl-Z only cuts the text), so the bytes up
// to the last LF taken are whole lines, which the reader reads alone as it would read them in the file.
void TDocumentCoder::Put(std::string_view bytes, std::string& out) {
    if (dataEnded_) return afterData(bytes, out);
    if (!started_ && !bytes.empty()) {
        started_ = true;
        if (way_ == TWay::Decode && BeginsPlain(bytes))
            throw TDocumentError(1, 1,
                                 "the file begins with \"#\": the reader takes it as plain, not encoded");
    }
    std::size_t lineFeed = bytes.rfind('\n');
    if (lineFeed != std::string_view::npos) {
        std::size_t whole = pending_.size() + lineFeed + 1;
        pending_.append(bytes);
        codeLines(std::string_view(pending_).substr(0, whole), out);
        pending_.erase(0, whole);
    } else {
        pending_.append(bytes);
    }
    // The data may have ended where the pending bytes begin; what follows is then no line.
    if (!dataEnded_ && pending_.size() > maxLine_) dataEnded_ = TTextReader(TInMemory{pending_}).Eof();
    if (dataEnded_) {
        afterData(pending_, out);
        pending_.clear();
    } else if (pending_.size() > maxLine_) {
        throw TDocumentError(
            lineNumber_ + 1, maxLine_ + 1,
            "line longer than " + Size(maxLine_) + ", the most a conversion holds in memory");
    }
}

void TDocumentCoder::Finish(std::string& out) {
    std::string rest = std::move(pending_);
    pending_.clear();
    dataEnded_ ? afterData(rest, out) : codeLines(rest, out);
}

void TDocumentCoder::codeLines(std::string_view lines, std::string& out) {
    std::size_t dataEnd =
        ForEachLine(lines, [&](std::string_view raw, const std::string& line, TLineEnd end) {
            ++lineNumber_;
            if (way_ == TWay::Encode) {
                CheckEncodable(raw, line, lineNumber_);
                emit(EncodeLine(line), out);
            } else {
                emit(DecodeLine(line), out);
                atLineStart_ = end != TLineEnd::None;
            }
            emit(TerminatorOf(end), out);
        });
    if (dataEnd == lines.size()) return;
    dataEnded_ = true;
    afterData(lines.substr(dataEnd), out);
}

// Data that ended inside a line (a second Ctrl-Z after one that cut it) would read on in a plain file if
// what follows were kept, so decoding keeps only an end mark at the start of a line.
void TDocumentCoder::afterData(std::string_view bytes, std::string& out) {
    if (way_ == TWay::Encode || atLineStart_) emit(bytes, out);
}

// A file whose first byte is "#" counts as plain. A CR in front of it changes that byte without changing
// any line, since the reader drops a CR that is not followed by LF.
void TDocumentCoder::emit(std::string_view bytes, std::string& out) {
    if (bytes.empty()) return;
    if (!emitted_ && way_ == TWay::Encode && BeginsPlain(bytes)) out += CarriageReturn;
    emitted_ = true;
    out += bytes;
}
