// What a file given as a document looks like when its bytes are no document in code page 852: a text in
// another encoding, a file of another kind, or nothing at all. The reader opens such a file as it opens
// any and says, in one line, what it looks like and how a document is made from it; the browser's page
// shows the same line. The look is check's and import's (store/TextLook.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/TextLook.h"

// How much of a file's beginning decides its look.
inline constexpr std::size_t DocumentLookHead = 64 << 10;

struct TDocumentLook {
    enum class TKind { Empty, Text, NoText };
    TKind Kind = TKind::Empty;
    TSourceEncoding Encoding = TSourceEncoding::Utf8;  // of a Text
    std::string_view What;                             // of a NoText: "a PNG image", "binary data"
    bool Marked = false;  // a Text whose byte-order mark names its encoding, as import reads it by itself

    friend bool operator==(const TDocumentLook&, const TDocumentLook&) = default;
};

// The look of a file from its first DocumentLookHead bytes (all of them when it is shorter), read as the
// reader reads it: a file that begins with "#" as plain text, any other as encoded lines, whose decoded
// text is weighed as check weighs it. Nothing for a document: text of code page 852 or of ASCII alone.
// Empty: no byte. NoText: the magic number of another kind of file, or text with NUL or many control
// bytes. Text: a text in UTF-8 (with or without a byte-order mark, plain or encoded), UTF-16 or UTF-32,
// Windows-1250 or ISO-8859-2.
std::optional<TDocumentLook> LookOfDocument(std::string_view head);

// The line that names what the file called name looks like and the command that makes a document of it,
// without the program's name: "notes.txt looks like UTF-8 text, not a document in code page 852: convert
// it with folianta-tool import notes.txt notes.dta".
std::string NoDocumentNote(std::string_view name, const TDocumentLook& look);

// Both: the line for a file of that name and these first bytes, or nothing when they are a document.
std::optional<std::string> NoDocumentNote(std::string_view name, std::string_view head);
