// The line the reader (and the browser's page) gives a file whose bytes are no document: each kind of
// file, read as the reader reads it, and the command it names.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/DocumentLook.h"
#include "store/Encoder.h"
#include "tests/Files.h"

namespace {

// Each row of one table pairs a file name and its bytes with the exact note expected, and a single
// loop hands both to NoDocumentNote and compares the results. The constants spell the same
// Hungarian words in four encodings, so the high bytes are what tells those rows apart.
const std::string Hungarian =
    "#START\n\xC3\x81rv\xC3\xADzt\xC5\xB1r\xC5\x91 t\xC3\xBCk\xC3\xB6rf\xC3\xBAr\xC3\xB3g\xC3\xA9p\n";
// Here the first letter is the byte B5, which in UTF-8 can only continue a character, so this text
// cannot pass for UTF-8.
const std::string Cp852 = "#START\n\xB5rv\xA1zt\xFBr\x8B t\x81k\x94rf\xA3r\xA2g\x82p\n";
// The accented letters have the same bytes in Windows-1250 and ISO-8859-2. The byte 96, a dash in
// the first and a control code in the second, is what separates this text from the next one.
const std::string Windows1250 = "#START\n\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p \x96 ok\n";
const std::string Iso8859_2 = "#START\n\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p\n";

// Holds for ASCII alone, where the high byte of each unit is zero. No byte-order mark is added;
// the case that needs one puts FF FE in front.
std::string Utf16Le(std::string_view ascii) {
    std::string out;
    // The braces build a string of exactly two chars, so the zero byte is kept.
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

TEST(DocumentLook, EachKindOfFileGetsItsLineAndADocumentNone) {
    const std::string import = "folianta-tool import ";
    const std::string utf8 = " looks like UTF-8 text, not a document in code page 852: convert it with ";
    const std::string madeFromText =
        ", not a document: a document is made from a text with " + import + "SOURCE DOCUMENT";
    struct TCase {
        const char* What;
        std::string Name;
        std::string Bytes;
        std::optional<std::string> Note;
    };
    // A source already named .dta is first moved to .txt, since import's output takes the .dta
    // name. Hungarian.substr(7) drops the seven bytes of "#START" and its line feed. The lengths
    // 16 and 6 keep the zero bytes, at which a plain literal would end.
    const TCase cases[] = {
        {"a document in code page 852", "text.dta", Cp852, std::nullopt},
        {"a document of ASCII alone", "text.dta", "#START\nPlain.\n", std::nullopt},
        {"the demo document", "text.dta", ReadFile(FOLIANTA_DEMO_DTA), std::nullopt},
        {"the demo document encoded", "text.dta", ReadFile(FOLIANTA_DEMO_ENCODED_DTA), std::nullopt},
        {"a UTF-8 source", "notes.txt", Hungarian, "notes.txt" + utf8 + import + "notes.txt notes.dta"},
        {"a UTF-8 source named as a document", "text.dta", Hungarian,
         "text.dta" + utf8 + "mv text.dta text.txt && " + import + "text.txt text.dta"},
        {"a UTF-8 source with a byte-order mark", "a/notes", "\xEF\xBB\xBF" + Hungarian,
         "a/notes" + utf8 + import + "a/notes a/notes.dta"},
        {"a UTF-8 source without a header", "my notes.txt", Hungarian.substr(7),
         "'my notes.txt'" + utf8 + import + "'my notes.txt' 'my notes.dta'"},
        {"an encoded UTF-8 text", "text.dta", EncodeDocument(Hungarian),
         "text.dta" + utf8 + "mv text.dta text.txt && " + import + "text.txt text.dta"},
        {"Windows-1250 text", "w.txt", Windows1250,
         "w.txt looks like Windows-1250 text, not a document in code page 852: convert it with " + import +
             "--from windows-1250 w.txt w.dta"},
        {"ISO-8859-2 text", "i.txt", Iso8859_2,
         "i.txt looks like ISO-8859-2 text, not a document in code page 852: convert it with " + import +
             "--from iso-8859-2 i.txt i.dta"},
        {"UTF-16 without a mark", "u.txt", Utf16Le("#START\nPlain text.\n"),
         "u.txt looks like UTF-16LE text, not a document in code page 852: convert it with " + import +
             "--from utf-16le u.txt u.dta"},
        {"UTF-16 with its mark, which import reads", "u.txt", "\xFF\xFE" + Utf16Le("#START\n"),
         "u.txt looks like UTF-16LE text, not a document in code page 852: convert it with " + import +
             "u.txt u.dta"},
        {"a PNG image", "picture.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
         "picture.png looks like a PNG image" + madeFromText},
        {"binary data without a magic number", "data.bin", std::string("\x9C\0\0\0\x01\x02", 6),
         "data.bin looks like binary data" + madeFromText},
        {"an empty file", "text.dta", "",
         "text.dta is empty, not a document: write the document as text and convert it with " + import +
             "SOURCE text.dta"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // substr shortens the count for smaller files, so the empty one gives an empty view.
        EXPECT_EQ(NoDocumentNote(c.Name, std::string_view(c.Bytes).substr(0, DocumentLookHead)), c.Note);
    }
}

}  // namespace
