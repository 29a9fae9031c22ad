// An open document as the language server holds it: the client's text, byte for byte, and the conversion
// between the protocol's positions (line, character) and byte offsets into that text.
//
// Lines end with LF, CR LF or a lone CR, as the protocol counts them. A position's character counts UTF-16
// code units unless the client and the server agreed on UTF-8, where it counts bytes. A position past the
// end of its line stands for the line's end, one past the last line for the end of the text, and one
// inside a character for that character's start: no position a client sends is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

enum class TPositionEncoding { Utf16, Utf8 };

// A line and a character of it, both from 0, in the negotiated encoding's units.
struct TLspPosition {
    std::size_t Line = 0;
    std::size_t Character = 0;
    friend bool operator==(const TLspPosition&, const TLspPosition&) = default;
};

struct TLspRange {
    TLspPosition Start;
    TLspPosition End;
};

// A range of bytes of the text, [Begin, End).
struct TByteRange {
    std::size_t Begin = 0;
    std::size_t End = 0;
};

class TLspDocument {
public:
    TLspDocument(std::string uri, std::int64_t version, std::string text, TPositionEncoding encoding);

    const std::string& Uri() const { return uri_; }
    std::int64_t Version() const { return version_; }
    const std::string& Text() const { return text_; }
    TPositionEncoding Encoding() const { return encoding_; }

    std::size_t LineCount() const { return lineStarts_.size(); }
    // The bytes of a line (from 0) without its line end; of the last line for a line past it.
    TByteRange LineBytes(std::size_t line) const;
    // The line (from 0) the byte at offset belongs to; a line end belongs to the line it ends.
    std::size_t LineOf(std::size_t offset) const;

    std::size_t ByteOffset(TLspPosition position) const;
    // A protocol Position object ({"line": L, "character": C}); raises TLspError (InvalidParams) when it is
    // no such object.
    std::size_t ByteOffset(const nlohmann::json& position) const;
    TLspPosition Position(std::size_t byteOffset) const;
    TLspRange Positions(TByteRange range) const;
    nlohmann::json PositionJson(std::size_t byteOffset) const;
    // A protocol Range object for the bytes.
    nlohmann::json RangeJson(TByteRange range) const;
    // Appends the JSON text of that object, for answers written as text.
    void AppendRangeJson(std::string& out, TByteRange range) const;
    TByteRange Range(const nlohmann::json& range) const;

    // Replaces the whole text, or the range the change names ("range" of a TextDocumentContentChangeEvent).
    void ApplyChange(const nlohmann::json& change);
    void SetVersion(std::int64_t version) { version_ = version; }

private:
    void indexLines(std::size_t fromLine);
    // Position, and the bytes of the line it is on.
    TLspPosition position(std::size_t byteOffset, TByteRange& bytes) const;

    std::string uri_;
    std::int64_t version_;
    std::string text_;
    TPositionEncoding encoding_;
    std::vector<std::size_t> lineStarts_;  // the byte offset of each line's first byte; the first is 0
    mutable std::size_t lastLine_ = 0;     // the line LineOf found last
    // The offset Position converted last (within its line) and its position: the start of the text before
    // the first.
    mutable std::size_t lastOffset_ = 0;
    mutable TLspPosition lastPosition_;
};
