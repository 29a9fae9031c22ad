// Encoding of whole documents, the inverse of the reader's decoding, and decoding them back to plain text.
// The companion tool and the tests use it; the reader itself only decodes, line by line.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// Input that cannot be turned into the requested form. Line and Column count from 1 and name the
// offending byte.
class TDocumentError : public std::runtime_error {
public:
    TDocumentError(std::size_t line, std::size_t column, const std::string& message)
        : std::runtime_error(message), Line(line), Column(column) {}

    std::size_t Line;
    std::size_t Column;
};

// Stores one line of text: every fragment of the table is replaced by its code byte, the longest match at
// each position first, and then the halves are reversed. The text must hold no code byte, LF, CR or Ctrl-Z.
std::string EncodeLine(std::string_view text);

// Encodes a document line by line, as the reader splits it; every line keeps its terminator (LF, CR LF or
// none) and the bytes after the end of the data stay as they are. Throws TDocumentError for a byte the
// encoded file could not give back: a code byte, a CR without LF, or a Ctrl-Z inside a line.
std::string EncodeDocument(std::string_view plain);

// Reads an encoded file the way the reader does and returns its text, every line with the terminator it
// had, and an end mark after the data as it stands. Throws TDocumentError when the file begins with "#",
// since the reader would take it as plain.
std::string DecodeDocument(std::string_view stored);

// EncodeDocument or DecodeDocument on a document that arrives piece by piece: the result leaves in pieces
// too, and memory holds one line at a time. A line is held whole, since its halves are stored reversed;
// one longer than maxLine bytes raises TDocumentError at its first byte past that.
class TDocumentCoder {
public:
    enum class TWay { Encode, Decode };

    explicit TDocumentCoder(TWay way, std::size_t maxLine = std::string::npos)
        : way_(way), maxLine_(maxLine) {}

    // Takes the next bytes of the document and appends to out what is complete of the result.
    void Put(std::string_view bytes, std::string& out);
    // Takes the end of the document and appends the rest of the result.
    void Finish(std::string& out);

private:
    void codeLines(std::string_view lines, std::string& out);
    void afterData(std::string_view bytes, std::string& out);
    void emit(std::string_view bytes, std::string& out);

    TWay way_;
    std::size_t maxLine_;
    std::string pending_;  // the bytes of a line not yet ended
    std::size_t lineNumber_ = 0;
    bool started_ = false;     // the first byte was taken
    bool emitted_ = false;     // the first byte was given
    bool dataEnded_ = false;   // an end of the data was met: what follows is not read as lines
    bool atLineStart_ = true;  // the last line decoded ended with its terminator
};
