/*
 * Checks that encoding a document can be undone byte for byte, that bytes which could not be
 * restored are refused with their place, and how stored bytes are split into lines. EncodeDocument
 * and DecodeDocument take a whole document at once, while TDocumentCoder takes it in pieces
 * through Put and then needs Finish. The random test measures the coder against the whole-document
 * calls, so exact expected bytes come from the tables before it. Refusals arrive as TDocumentError
 * with a line and a column.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "store/Encoder.h"
#include "store/FragmentTable.h"
#include "store/Kodol.h"

namespace {

TEST(EncodeLine, StoresEveryFragmentAsItsOneCodeByte) {
    for (const TFragment& fragment : FragmentTable) {
        // An encoding that built the fragment from two shorter pieces would give two bytes and
        // fail here.
        EXPECT_EQ(EncodeLine(fragment.Expansion), std::string(1, static_cast<char>(fragment.Code)))
            << fragment.Expansion;
    }
}

// Shared by two tests that run in different directions, so the meaning of Plain depends on the
// test.
struct TRoundTrip {
    const char* Name;
    // SplitsLinesAsTheReaderDoes puts stored bytes here and passes them straight to
    // DecodeDocument.
    std::string Plain;
    std::string Decoded;
};

// Each plain document must come back byte for byte, and its encoding must never begin with "#", which
// would make the reader take it as plain.
TEST(EncodeDocument, DecodesBackToItsLines) {
    const TRoundTrip cases[] = {
        {"empty", "", ""},
        {"pages", "#START Kezd\x8Blap\nEz az els\x8B sor.\n\n#M\xA0SIK\n\xB3 \xB0\xB0\xB0 \xB3\n",
         "#START Kezd\x8Blap\nEz az els\x8B sor.\n\n#M\xA0SIK\n\xB3 \xB0\xB0\xB0 \xB3\n"},
        {"no terminator at the end", "#A\nlast", "#A\nlast"},
        {"CR LF terminators", "#A\r\nbody\r\n\r\n", "#A\r\nbody\r\n\r\n"},
        {"mixed terminators", "#A\r\nb\nc\r\nd", "#A\r\nb\nc\r\nd"},
        {"Ctrl-Z end marks", "#A\nbody\n\x1A\x1A", "#A\nbody\n\x1A\x1A"},
        {"Ctrl-Z before more data", "#A\n\x1A\nmore\r", "#A\n\x1A\nmore\r"},
        {"empty first line", "\n#A\n", "\n#A\n"},
        {"first line #", "#\nx\n", "#\nx\n"},
        {"first line of two bytes", "#X\n", "#X\n"},
        {"first line of three bytes", "#XY\n", "#XY\n"},
        {"first line shortened to two bytes", "#el\n", "#el\n"},
        {"# at position h of a body line", "a#bc\n#A\n", "a#bc\n#A\n"},
    };
    for (const TRoundTrip& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string stored = EncodeDocument(c.Plain);
        EXPECT_FALSE(stored.starts_with('#'));
        EXPECT_EQ(DecodeDocument(stored), c.Decoded);
    }
}

struct TRejection {
    const char* Name;
    std::string Plain;
    // Line and Column count from 1, and Column counts bytes: in "#A\nab\tc\n" the tab is the third
    // byte of the second line, so 2 and 3.
    std::size_t Line;
    std::size_t Column;
    std::string Message;
};

TEST(EncodeDocument, RejectsWhatTheEncodedFileCouldNotGiveBack) {
    // The NUL case gives its length, 4, because a string built from the bare literal would stop at
    // the NUL and be empty. The document holds one byte per character, but the message names it in
    // UTF-8, so \xFB comes back as \xC5\xB1.
    const TRejection cases[] = {
        {"tab, a code byte", "#A\nab\tc\n", 2, 3,
         "the control character U+0009 cannot be stored in the encoded form, where its byte stands for "
         "\". \": the reader would show \". \" (a plain document holds it)"},
        {"u double acute, a code byte", "#A\nf\xFB\n", 2, 2,
         "U+0171 '\xC5\xB1' cannot be stored in the encoded form, where its byte stands for \" e\": the "
         "reader would show \" e\" (a plain document holds it)"},
        {"NUL, a code byte", std::string("\0#A\n", 4), 1, 1,
         "the control character U+0000 cannot be stored in the encoded form, where its byte stands for "
         "\"   \": the reader would show \"   \" (a plain document holds it)"},
        {"lone CR", "#A\nab\rc\n", 2, 3, "CR without LF: the reader would drop it"},
        {"CR at the end of the file", "#A\nab\r", 2, 3, "CR without LF: the reader would drop it"},
        {"CR before CR LF", "#A\r\r\n", 1, 3, "CR without LF: the reader would drop it"},
        {"Ctrl-Z inside a line", "#A\nab\x1A\n", 2, 3,
         "Ctrl-Z inside a line: the reader would cut the line there"},
    };
    for (const TRejection& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            EncodeDocument(c.Plain);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const TDocumentError& error) {
            EXPECT_EQ(error.Line, c.Line);
            EXPECT_EQ(error.Column, c.Column);
            EXPECT_EQ(error.what(), c.Message);
        }
    }
}

// Stored lines of at most two bytes decode to themselves, so these cases show the line rules alone.
TEST(DecodeDocument, SplitsLinesAsTheReaderDoes) {
    // A cut takes the rest of the line but leaves its CR LF. A second Ctrl-Z in that rest drops
    // everything after the cut, line end included, whereas one at the start of a line is kept with
    // all that follows. The last case spells "a" as \x61 because "\x1Aa" would be read as a
    // single, longer escape.
    const TRoundTrip cases[] = {
        {"empty file", "", ""},
        {"LF and CR LF", "ab\r\ncd\nef", "ab\r\ncd\nef"},
        {"empty lines", "\n\r\n\n", "\n\r\n\n"},
        {"lone CR dropped", "a\rb\n\rc\r", "ab\nc"},
        {"CR in front of the first line", "\r#\n", "#\n"},
        {"Ctrl-Z cuts a line", "ab\x1Axyz\r\ncd\n", "ab\r\ncd\n"},
        {"second Ctrl-Z in the cut rest ends the data", "ab\x1Ax\x1Ay\ncd\n", "ab"},
        {"Ctrl-Z at the start of a line ends the data", "ab\n\x1A\ncd\n", "ab\n\x1A\ncd\n"},
        {"Ctrl-Z first", "\x1A\x61\n", "\x1A\x61\n"},
    };
    for (const TRoundTrip& c : cases) EXPECT_EQ(DecodeDocument(c.Plain), c.Decoded) << c.Name;
}

TEST(DecodeDocument, RefusesAPlainFile) {
    try {
        DecodeDocument("#START\n");
        ADD_FAILURE() << "accepted";
    } catch (const TDocumentError& error) {
        EXPECT_EQ(error.Line, 1u);
        EXPECT_EQ(error.Column, 1u);
        // Both sides are C strings, so EXPECT_EQ would compare their addresses.
        EXPECT_STREQ(error.what(), "the file begins with \"#\": the reader takes it as plain, not encoded");
    }
}

// The coder gives the same bytes whatever pieces the document arrives in: lines, CR LF pairs, Ctrl-Z marks
// and the bytes after the end of the data may all fall across pieces.
TEST(DocumentCoder, PiecesGiveWhatTheWholeGives) {
    // The fixed seed makes every run test the same documents.
    std::minstd_rand random(19);
    // The line feed is listed twice to make lines end more often, about two bytes in ten.
    static constexpr char Bytes[] = {'a', 'b', ' ', '#', '\n', '\n', '\r', '\x1A', '\x01', '\xD7'};
    for (int round = 0; round < 300; ++round) {
        std::string document(random() % 200, ' ');
        for (char& byte : document) byte = Bytes[random() % std::size(Bytes)];
        for (auto way : {TDocumentCoder::TWay::Encode, TDocumentCoder::TWay::Decode}) {
            SCOPED_TRACE(testing::PrintToString(document));
            auto whole = [&](std::string_view bytes) {
                return way == TDocumentCoder::TWay::Encode ? EncodeDocument(bytes) : DecodeDocument(bytes);
            };
            std::string expected;
            try {
                expected = whole(document);
            } catch (const TDocumentError&) {
                // Skips only this direction: a document that cannot be encoded may still be
                // decoded.
                continue;
            }
            TDocumentCoder coder(way);
            std::string pieces;
            for (std::size_t at = 0; at < document.size();) {
                std::size_t size = 1 + random() % 7;
                // substr stops at the end of the document: with 10 bytes, at 7 and size 5, it
                // passes 3 bytes, and at becomes 12, which ends the loop.
                coder.Put(std::string_view(document).substr(at, size), pieces);
                at += size;
            }
            // A last line without a line feed may still be held, so the output is complete only
            // after this call. An empty document gets no Put at all.
            coder.Finish(pieces);
            EXPECT_EQ(pieces, expected);
        }
    }
}

// A line longer than the coder holds is refused at its first byte past the limit; after the end of the
// data no line is held, however long the stretch without a line feed.
TEST(DocumentCoder, RefusesALineLongerThanItHolds) {
    TDocumentCoder coder(TDocumentCoder::TWay::Encode, 8);
    std::string out;
    coder.Put("#A\nshort\n", out);
    try {
        coder.Put("123456789", out);
        FAIL() << "no error";
    } catch (const TDocumentError& error) {
        EXPECT_EQ(error.Line, 3u);
        EXPECT_EQ(error.Column, 9u);
    }
    for (auto way : {TDocumentCoder::TWay::Encode, TDocumentCoder::TWay::Decode}) {
        TDocumentCoder afterData(way, 8);
        std::string coded;
        afterData.Put("x\n\x1A" + std::string(100, 'z'), coded);
        afterData.Finish(coded);
        // Compares only the mark and the 100 bytes after it, which pass unchanged in both
        // directions although they exceed the limit. What "x" is coded to does not matter here.
        EXPECT_EQ(coded.substr(coded.size() - 101), "\x1A" + std::string(100, 'z'));
    }
}

}  // namespace
