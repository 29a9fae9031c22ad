#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/Links.h"
#include "model/Markup.h"

namespace {

struct Link {
    int Col;
    std::string Target;
    std::string Text;
    friend bool operator==(const Link&, const Link&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Link& l) {
        return out << "{Col " << l.Col << ", Target \"" << l.Target << "\", Text \"" << l.Text << "\"}";
    }
};

struct MarkupCase {
    std::string line;
    std::string visible;
    std::vector<Link> links;
};

// Every case is one body line; the backslashes are the markup's own.
const MarkupCase Cases[] = {
    {"", "", {}},
    {R"(ab{label\TARGET}cd)", "ablabelcd", {{3, "TARGET", "label"}}},
    // Codes: one "^" code per step, a "{" code after it in the same step; a code that ends the line is
    // markup all the same, and a lone mark at the end shows.
    {"^A^Bx", "^Bx", {}},
    {"^A{Bx", "x", {}},
    {"{Bx", "x", {}},
    {"ab^", "ab^", {}},
    {"ab{", "ab{", {}},
    {"^A^", "^", {}},
    {"ab^A", "ab", {}},
    {"ab{B", "ab", {}},
    // Hidden spans and stray closers; the character right after a span always shows.
    {R"(a\hidden}b)", "ab", {}},
    {R"(a\hidden)", "a", {}},
    {"a}b", "a}b", {}},
    {R"(\x}\y})", R"(\y})", {}},
    // Links next to each other and next to codes.
    {R"({one\A}{two\B})", "one{two", {{1, "A", "one"}}},
    {R"({one\A} {two\B})", "one two", {{1, "A", "one"}, {5, "B", "two"}}},
    {R"({one\A}^Bx)", "one^Bx", {{1, "A", "one"}}},
    {R"(^A{lab\T})", "lab", {{1, "T", "lab"}}},
    // A "{" opens a link whenever a "\" follows, even one that belongs to a later link.
    {R"({a} b {c\D})", "a} b c", {{1, "", R"(a} b {c)"}, {6, "D", "c"}}},
    {R"({B\x}y)", "By", {{1, "x", "B"}}},
    // Braces and codes inside a label.
    {R"({ab{cd\T})", "abcd", {{1, "T", "ab{cd"}, {3, "T", "cd"}}},
    {R"({{a\T})", "{a", {{1, "T", "{a"}}},
    {R"({^Bab\T})", "^Bab", {{1, "T", "^Bab"}}},
    {R"({a^Bb\T})", "ab", {{1, "T", "a^Bb"}}},
    // Labels and targets at their limits.
    {R"(x{\T}y)", "xy", {{2, "T", ""}}},
    {R"({a\ABCDEFGHIJ})", "a", {{1, "ABCDEFGH", "a"}}},
    {R"({a\B\C}z)", "az", {{1, R"(B\C)", "a"}}},
    {R"({a\}b)", "ab", {{1, "", "a"}}},
    {R"({a\TARGET)", "a", {{1, "", "a"}}},
    {R"(x{a\T)", "xa", {{2, "", "a"}}},
    {std::string(85, 'x') + R"({far\T})", std::string(85, 'x') + "far", {{86, "T", "far"}}},
};

// The visible characters of the pieces; the pieces follow each other through the line, each at the column
// the ones before it leave.
std::string VisibleText(std::string_view line) {
    TMarkup markup = ScanMarkup(line);
    std::string text;
    std::size_t at = 0;
    for (const TMarkupPiece& piece : markup.Pieces) {
        EXPECT_EQ(piece.At, at);
        at += piece.Size;
        if (piece.Kind != TPieceKind::Text) continue;
        EXPECT_EQ(piece.Col, static_cast<int>(text.size()));
        text += line.substr(piece.At, piece.Size);
    }
    EXPECT_EQ(at, line.size());
    return text;
}

std::vector<Link> LinksOf(const std::vector<Cimkek>& links) {
    std::vector<Link> result;
    for (const Cimkek& l : links) result.push_back({l.Col, l.Target.str(), std::string(l.Text)});
    return result;
}

TEST(Markup, LinesShowTheirVisibleTextAndRecordTheirLinks) {
    for (const MarkupCase& c : Cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(VisibleText(c.line), c.visible);
        std::vector<Cimkek> links{{7, 7, "OLD", "old"}};
        std::vector<TLine> page{TLine(c.line)};
        ExtractLinks(page, links);
        EXPECT_EQ(LinksOf(links), c.links);
    }
}

TEST(Markup, LinksKeepTheirLinesInReadingOrder) {
    std::vector<TLine> page = {R"({a\A} {b\B})", "no links", "", R"(x{c\C})"};
    std::vector<Cimkek> links;
    ExtractLinks(page, links);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ((std::vector<int>{links[0].Line, links[1].Line, links[2].Line}), (std::vector<int>{0, 0, 3}));
    EXPECT_EQ(LinksOf(links), (std::vector<Link>{{1, "A", "a"}, {3, "B", "b"}, {2, "C", "c"}}));

    ExtractLinks({"plain", "^Atext"}, links);
    EXPECT_TRUE(links.empty());
}

// A scan cut after its last column meets no mark after it.
TEST(Markup, CutScanReportsNothingFurther) {
    TMarkup markup = ScanMarkup(R"(abc^A{d\T}\x})", 3);
    ASSERT_EQ(markup.Pieces.size(), 1u);
    EXPECT_EQ(markup.Pieces[0].Size, 3u);
    EXPECT_TRUE(markup.Links.empty());
}

}  // namespace

// The search for the next mark compares many bytes at once, and the last few again with those before
// them: each mark at each place of lines around those block sizes, searched for from every place.
TEST(Markup, NextMarkupStartFindsTheFirstMarkFromAnyPlace) {
    for (char mark : MarkupStarts)
        for (std::size_t size = 0; size <= 40; ++size)
            for (std::size_t markAt = 0; markAt <= size; ++markAt) {
                std::string line(size, 'a');
                if (markAt < size) line[markAt] = mark;
                for (std::size_t from = 0; from <= size; ++from)
                    ASSERT_EQ(NextMarkupStart(line, from), from <= markAt ? markAt : size)
                        << "size " << size << ", mark at " << markAt << ", from " << from;
            }
}
