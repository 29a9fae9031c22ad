// An open document's positions in both encodings, and its text and lines after edits, against a document
// opened afresh with the same text.
#include <gtest/gtest.h>

#include <string>

#include "tools/lsp/LspDocument.h"
#include "tools/lsp/LspError.h"

namespace {

using nlohmann::json;

// "é" two bytes, "╔" three, U+1F600 four (two UTF-16 units); lines end with LF, CR LF and a lone CR.
const std::string Text = "a\u00E9\u2554\U0001F600b\nx\r\n\u00E9\ry";

struct TPositionCase {
    std::size_t Line, Character;
    std::size_t Utf16Offset, Utf8Offset;  // the byte each encoding's position stands for
};

TEST(LspDocument, PositionsInBothEncodings) {
    const TPositionCase cases[] = {
        {0, 0, 0, 0},    {0, 1, 1, 1},   {0, 2, 3, 1},
        {0, 3, 6, 3},  // UTF-8: inside "é", its start
        {0, 4, 6, 3},    {0, 5, 10, 3},  {0, 6, 11, 6},
        {0, 99, 11, 11},                                  // UTF-16: inside the pair, its start
        {1, 0, 12, 12},  {1, 1, 13, 13}, {1, 5, 13, 13},  // past the line: before its CR LF
        {2, 1, 17, 15},  {3, 0, 18, 18}, {3, 7, 19, 19},
        {9, 0, 19, 19},  // past the last line: the end
    };
    for (TPositionEncoding encoding : {TPositionEncoding::Utf16, TPositionEncoding::Utf8}) {
        TLspDocument document("file:///t", 1, Text, encoding);
        ASSERT_EQ(document.LineCount(), 4u);
        for (const TPositionCase& c : cases) {
            bool utf16 = encoding == TPositionEncoding::Utf16;
            SCOPED_TRACE(std::to_string(c.Line) + ":" + std::to_string(c.Character) +
                         (utf16 ? " UTF-16" : " UTF-8"));
            std::size_t offset = document.ByteOffset(TLspPosition{c.Line, c.Character});
            EXPECT_EQ(offset, utf16 ? c.Utf16Offset : c.Utf8Offset);
            // Each byte offset at a character's start goes to a position and back.
            EXPECT_EQ(document.ByteOffset(document.Position(offset)), offset);
        }
        EXPECT_THROW(document.ByteOffset(json{{"line", -1}, {"character", 0}}), TLspError);
        EXPECT_THROW(document.ByteOffset(json::array()), TLspError);
    }
}

json Edit(std::size_t line, std::size_t character, std::size_t endLine, std::size_t endCharacter,
          std::string text) {
    return {{"range",
             {{"start", {{"line", line}, {"character", character}}},
              {"end", {{"line", endLine}, {"character", endCharacter}}}}},
            {"text", std::move(text)}};
}

// Each edit against the text it leaves, and every position of it against a fresh document of that text.
TEST(LspDocument, EditsAsAFreshOpen) {
    struct TEditCase {
        const char* Name;
        json Change;
        std::string After;
    };
    const TEditCase cases[] = {
        {"insert in a line", Edit(1, 1, 1, 1, "yz"), "a\u00E9\u2554\U0001F600b\nxyz\r\n\u00E9\ry"},
        {"LF after a lone CR makes one line end", Edit(3, 0, 3, 0, "\n"),
         "a\u00E9\u2554\U0001F600b\nx\r\n\u00E9\r\ny"},
        {"CR before an LF makes CR LF", Edit(0, 6, 0, 6, "\r"), "a\u00E9\u2554\U0001F600b\r\nx\r\n\u00E9\ry"},
        {"a CR LF split", Edit(1, 1, 2, 0, "\r-\n"), "a\u00E9\u2554\U0001F600b\nx\r-\n\u00E9\ry"},
        {"lines joined", Edit(0, 1, 3, 0, ""), "ay"},
        {"at the very start", Edit(0, 0, 0, 0, "\n\r"), "\n\ra\u00E9\u2554\U0001F600b\nx\r\n\u00E9\ry"},
        {"past the end", Edit(7, 7, 8, 8, "\r"), Text + "\r"},
        {"reversed range", Edit(1, 0, 0, 6, "Q"), "a\u00E9\u2554\U0001F600bQx\r\n\u00E9\ry"},
        {"the whole text", json{{"text", "new\r\n"}}, "new\r\n"},
    };
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLspDocument edited("file:///t", 1, Text, TPositionEncoding::Utf16);
        edited.ApplyChange(c.Change);
        EXPECT_EQ(edited.Text(), c.After);
        TLspDocument fresh("file:///t", 1, c.After, TPositionEncoding::Utf16);
        ASSERT_EQ(edited.LineCount(), fresh.LineCount());
        for (std::size_t offset = 0; offset <= c.After.size(); ++offset)
            EXPECT_EQ(edited.Position(offset), fresh.Position(offset)) << offset;
    }
}

// Positions are counted on from the one asked before: asked in any order, and after an edit of the text
// that one was in, each is what a document asked nothing before gives.
TEST(LspDocument, PositionsAskedInAnyOrder) {
    TLspDocument document("file:///t", 1, Text, TPositionEncoding::Utf16);
    for (std::size_t before = 0; before <= Text.size(); ++before)
        for (std::size_t offset = 0; offset <= Text.size(); ++offset) {
            TLspDocument fresh("file:///t", 1, Text, TPositionEncoding::Utf16);
            document.Position(before);
            EXPECT_EQ(document.Position(offset), fresh.Position(offset)) << before << " then " << offset;
            document.Positions({before, before + 1});
            EXPECT_EQ(document.Position(offset), fresh.Position(offset)) << before << "+1 then " << offset;
        }
    for (const json& change : {Edit(0, 0, 0, 1, ""), json{{"text", "0123456789"}}}) {
        TLspDocument edited("file:///t", 1, Text, TPositionEncoding::Utf16);
        edited.Position(5);
        edited.ApplyChange(change);
        TLspDocument fresh("file:///t", 1, edited.Text(), TPositionEncoding::Utf16);
        EXPECT_EQ(edited.Position(6), fresh.Position(6)) << change.dump();
    }
}

}  // namespace
