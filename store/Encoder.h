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
