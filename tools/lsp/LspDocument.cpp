#include "tools/lsp/LspDocument.h"

#include <algorithm>

#include "tools/lsp/LspError.h"
#include "tools/lsp/LspFraming.h"

namespace {

// UTF-16 code units of the character a UTF-8 byte begins: continuation bytes begin none, four-byte
// sequences a surrogate pair.
constexpr std::size_t Utf16Units(unsigned char byte) {
    if ((byte & 0xC0) == 0x80) return 0;
    return byte >= 0xF0 ? 2 : 1;
}

// The same for the bytes [begin, end), without a branch for each byte, so that the compiler can count many
// bytes at a time.
std::size_t Utf16Units(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t units = 0;
    for (std::size_t at = begin; at < end; ++at) {
        auto byte = static_cast<unsigned char>(text[at]);
        units += static_cast<std::size_t>((byte & 0xC0) != 0x80) + static_cast<std::size_t>(byte >= 0xF0);
    }
    return units;
}

constexpr bool Continues(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

std::size_t Number(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = object.is_object() && object.contains(key) ? &object[key] : nullptr;
    if (value == nullptr || !value->is_number_integer() || value->get<std::int64_t>() < 0)
        throw TLspError(TLspErrorCode::InvalidParams, std::string("no valid \"") + key + "\" in a position");
    return value->get<std::size_t>();
}

}  // namespace

TLspDocument::TLspDocument(std::string uri, std::int64_t version, std::string text,
                           TPositionEncoding encoding)
    : uri_(std::move(uri)), version_(version), text_(std::move(text)), encoding_(encoding) {
    indexLines(0);
}

// A line begins after an LF, and after a CR that no LF follows.
void TLspDocument::indexLines(std::size_t from) {
    lastLine_ = lastOffset_ = 0;
    lastPosition_ = {};
    lineStarts_.resize(std::min(lineStarts_.size(), from));
    if (lineStarts_.empty()) lineStarts_.push_back(0);
    for (std::size_t at = lineStarts_.back(); at < text_.size(); ++at) {
        char c = text_[at];
        if (c == '\n' || (c == '\r' && (at + 1 == text_.size() || text_[at + 1] != '\n')))
            lineStarts_.push_back(at + 1);
    }
}

TByteRange TLspDocument::LineBytes(std::size_t line) const {
    line = std::min(line, lineStarts_.size() - 1);
    std::size_t begin = lineStarts_[line];
    if (line + 1 == lineStarts_.size()) return {begin, text_.size()};
    std::size_t end = lineStarts_[line + 1] - 1;
    if (text_[end] == '\n' && end > begin && text_[end - 1] == '\r') --end;
    return {begin, end};
}

// Offsets are mostly asked in order (a document's diagnostics, its outline), so the search gallops on
// from the line of the last answer: an answer a few lines on costs a few steps.
std::size_t TLspDocument::LineOf(std::size_t offset) const {
    std::size_t low = 0, high = lineStarts_.size();
    if (lastLine_ < high && offset >= lineStarts_[lastLine_]) {
        std::size_t step = 1;
        for (low = lastLine_; low + step < high && lineStarts_[low + step] <= offset; step *= 2) low += step;
        high = std::min(high, low + step);
    }
    auto after = std::upper_bound(lineStarts_.begin() + static_cast<std::ptrdiff_t>(low),
                                  lineStarts_.begin() + static_cast<std::ptrdiff_t>(high), offset);
    return lastLine_ = static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
}

std::size_t TLspDocument::ByteOffset(TLspPosition position) const {
    if (position.Line >= lineStarts_.size()) return text_.size();
    TByteRange line = LineBytes(position.Line);
    if (encoding_ == TPositionEncoding::Utf8) {
        std::size_t at = line.Begin + std::min(position.Character, line.End - line.Begin);
        while (at > line.Begin && Continues(static_cast<unsigned char>(text_[at]))) --at;
        return at;
    }
    std::size_t units = 0, at = line.Begin;
    while (at < line.End) {
        std::size_t next = at + 1;
        while (next < line.End && Continues(static_cast<unsigned char>(text_[next]))) ++next;
        units += Utf16Units(static_cast<unsigned char>(text_[at]));
        if (units > position.Character) break;
        at = next;
    }
    return at;
}

std::size_t TLspDocument::ByteOffset(const nlohmann::json& position) const {
    return ByteOffset(TLspPosition{Number(position, "line"), Number(position, "character")});
}

// The units of a line are counted on from the offset converted last when it is on the same line and
// before: offsets asked in order cost only the bytes between them. Inlined into Position and Positions:
// for the half a million tokens of a large source a call per position costs as much as the counting.
[[gnu::always_inline]] inline TLspPosition TLspDocument::position(std::size_t byteOffset,
                                                                  TByteRange& bytes) const {
    byteOffset = std::min(byteOffset, text_.size());
    std::size_t line = LineOf(byteOffset);
    bytes = LineBytes(line);
    std::size_t end = std::min(byteOffset, bytes.End);
    if (encoding_ == TPositionEncoding::Utf8) return {line, end - bytes.Begin};
    std::size_t at = bytes.Begin, units = 0;
    if (lastPosition_.Line == line && lastOffset_ >= at && lastOffset_ <= end) {
        at = lastOffset_;
        units = lastPosition_.Character;
    }
    units += Utf16Units(text_, at, end);
    TLspPosition position{line, units};
    lastOffset_ = end;
    lastPosition_ = position;
    return position;
}

TLspPosition TLspDocument::Position(std::size_t byteOffset) const {
    TByteRange bytes;
    return position(byteOffset, bytes);
}

// Most ranges lie within a line: its end is counted on from its start.
TLspRange TLspDocument::Positions(TByteRange range) const {
    TByteRange line;
    TLspPosition start = position(range.Begin, line);
    std::size_t begin = std::min(range.Begin, text_.size()), end = std::min(range.End, text_.size());
    if (end < begin || end > line.End || begin < line.Begin) return {start, Position(range.End)};
    if (encoding_ == TPositionEncoding::Utf8) return {start, {start.Line, start.Character + end - begin}};
    std::size_t units = start.Character + Utf16Units(text_, begin, end);
    TLspPosition endPosition{start.Line, units};
    lastOffset_ = end;
    lastPosition_ = endPosition;
    return {start, endPosition};
}

nlohmann::json TLspDocument::PositionJson(std::size_t byteOffset) const {
    TLspPosition position = Position(byteOffset);
    return {{"line", position.Line}, {"character", position.Character}};
}

nlohmann::json TLspDocument::RangeJson(TByteRange range) const {
    TLspRange positions = Positions(range);
    return {{"start", {{"line", positions.Start.Line}, {"character", positions.Start.Character}}},
            {"end", {{"line", positions.End.Line}, {"character", positions.End.Character}}}};
}

void TLspDocument::AppendRangeJson(std::string& out, TByteRange range) const {
    TLspRange positions = Positions(range);
    auto append = [&out](const TLspPosition& at) {
        out += "{\"line\":";
        AppendJsonNumber(out, at.Line);
        out += ",\"character\":";
        AppendJsonNumber(out, at.Character);
        out += '}';
    };
    out += "{\"start\":";
    append(positions.Start);
    out += ",\"end\":";
    append(positions.End);
    out += '}';
}

TByteRange TLspDocument::Range(const nlohmann::json& range) const {
    if (!range.is_object() || !range.contains("start") || !range.contains("end"))
        throw TLspError(TLspErrorCode::InvalidParams, "a range needs \"start\" and \"end\"");
    std::size_t begin = ByteOffset(range["start"]), end = ByteOffset(range["end"]);
    return {std::min(begin, end), std::max(begin, end)};
}

// The line starts before the change stay, those after it move by the change in length; only those from
// the change's first byte to one past its new text are found anew (a CR before it or after it may pair
// with an LF on the other side of the change).
void TLspDocument::ApplyChange(const nlohmann::json& change) {
    if (!change.is_object() || !change.contains("text") || !change["text"].is_string())
        throw TLspError(TLspErrorCode::InvalidParams, "a content change needs a \"text\"");
    const std::string& inserted = change["text"].get_ref<const std::string&>();
    if (!change.contains("range")) {
        text_ = inserted;
        lineStarts_.clear();
        indexLines(0);
        return;
    }
    TByteRange range = Range(change["range"]);
    text_.replace(range.Begin, range.End - range.Begin, inserted);
    std::vector<std::size_t> starts(lineStarts_.begin(),
                                    std::lower_bound(lineStarts_.begin(), lineStarts_.end(), range.Begin));
    if (starts.empty()) starts.push_back(0);
    std::size_t scanEnd = std::min(range.Begin + inserted.size() + 1, text_.size());
    for (std::size_t at = std::max<std::size_t>(range.Begin, 1); at <= scanEnd; ++at) {
        char before = text_[at - 1];
        if (before == '\n' || (before == '\r' && (at == text_.size() || text_[at] != '\n')))
            starts.push_back(at);
    }
    for (auto old = std::lower_bound(lineStarts_.begin(), lineStarts_.end(), range.End + 2);
         old != lineStarts_.end(); ++old)
        starts.push_back(*old - range.End + range.Begin + inserted.size());
    lineStarts_ = std::move(starts);
    lastLine_ = lastOffset_ = 0;
    lastPosition_ = {};
}
