// A whole document read from its first line to the end of its data, as the reader reads it: the line rules
// of the text reader, encoded lines decoded, headers told from body lines by the header rule. For the
// tools that look at every page: checks, exports, search. Each line keeps the 255 characters the reader
// keeps, so memory does not depend on the length of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/ShortString.h"
#include "store/TextReader.h"

// The part of a line's text the reader keeps, as a page line holds it: the first TLine::MaxLength
// characters; the rest is neither shown nor scanned.
constexpr std::string_view KeptText(std::string_view text) {
    return text.substr(0, TLine::MaxLength);
}

struct TDocumentLine {
    std::size_t Number = 0;  // from 1, every line of the file, headers included
    // Its text (the stored line itself, or decoded when the file is encoded), cut to the length the lines
    // were asked for; valid until the next line is read.
    std::string_view Text;
    std::uint64_t Length = 0;  // the length of the whole text
    bool IsHeader = false;     // a header line begins a page; Text is then "#NAME ..."
    bool InPage = false;  // a body line that follows a header (lines before the first header are in none)
    TPageName Page;       // the page the line belongs to (a header: the page it begins)
    std::string Buffer;   // the text when it is no view into the reader's buffer

    std::string_view Kept() const { return KeptText(Text); }
};

class TDocumentLines {
public:
    // Opens the document; raises EInOutError when it cannot. Whether it is encoded is decided as the reader
    // decides it.
    explicit TDocumentLines(const std::string& dataPath, std::size_t maxLength = TLine::MaxLength);
    // Reads a document held in memory (the bytes must outlive the reader), encoded as the reader would
    // decide it of a file of these bytes.
    explicit TDocumentLines(TInMemory document, std::size_t maxLength = TLine::MaxLength);

    bool Encoded() const { return encoded_; }
    // Reads the next line into line; false at the end of the data.
    bool Next(TDocumentLine& line);

private:
    bool encoded_;
    std::size_t maxLength_;
    TTextReader reader_;
    std::size_t number_ = 0;
    bool inPage_ = false;
    TPageName page_;
};
