#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "tools/lsp/SourceOutline.h"

namespace {

std::string Bytes(std::string_view source, const TSourceSpan& span) {
    return std::string(source.substr(span.Begin, span.End - span.Begin));
}

struct OutlineCase {
    std::string source;
    std::vector<std::string> pages;  // each "NAME|title|last line", the name as the reader keeps it
    std::vector<std::string> links;  // each "label|target|page opened", the texts as the source has them
    int colors;
    int hidden;
};

// The names are given in code page 852 where they are no ASCII: "SÚGÓ" is those four bytes.
const OutlineCase Cases[] = {
    // A header with trailing blanks has no title; the first body line that shows something gives it, in
    // the source's characters, the non-BMP one among them.
    {"#SÚGÓ   \n\n^B \\x} 😀 ┌─ {ide\\SÚGÓ}\n", {"S\xE9G\xE0|😀 ┌─ ide|2"}, {"ide|SÚGÓ|0"}, 1, 2},
    // CR LF ends lines as LF does; the CR belongs to no name, label or title.
    {"#A Első oldal\r\n{b\\B}\r\n#B\r\nx\r\n", {"A|Első oldal|1", "B|x|3"}, {"b|B|1"}, 0, 1},
    // A link without a target, one whose target is never closed, a mark at the end of the line.
    {"#P\n{a\\} {b\\c ^", {"P|a b|1"}, {"a||-1", "b||-1"}, 0, 2},
    // A "{" with no "\" after it is a colour code; a "}" before the "\" leaves the target empty.
    {"#P\n{Bx\n{a} b {c\\D}", {"P|x|2"}, {"a} b {c||-1", "c|D|-1"}, 1, 1},
    // Lines before the first header belong to no page; a name longer than 8 characters keeps 8, and a link
    // asks for the first 8 of its target.
    {"{x\\P}\n#HOSSZÚNEVŰ t\n{y\\HOSSZÚNEVŰLAP}\n", {"HOSSZ\xE9NE|t|2"}, {"y|HOSSZÚNEVŰLAP|0"}, 0, 1},
    // Ctrl-Z at the start of a line ends the data; inside a line it cuts the line there.
    {"#P\n{a\\P}\x1A{b\\P}\n\x1A\n#Q\n", {"P|a|1"}, {"a|P|0"}, 0, 1},
    // A second Ctrl-Z in the rest that a Ctrl-Z cuts off ends the data after that line.
    {"#P\n{a\\P}\x1Ax\x1A\n#Q\n", {"P|a|1"}, {"a|P|0"}, 0, 1},
    // A byte-order mark is dropped; a letter written with a combining accent is the letter.
    {"\xEF\xBB\xBF#e\xCC\x81 x\n{l\\\xC3\xA9}\n", {"\x82|x|1"}, {"l|\xC3\xA9|0"}, 0, 1},
    // A combining accent and a character without a form on one line: the letter one byte, the other "?".
    {"#\u00E9\n\U0001F600 {x\\e\u0301}", {"\x82|\U0001F600 x|1"}, {"x|e\u0301|0"}, 0, 1},
    // A byte-order mark at the start of a later line is a character without a form, no mark.
    {"#P\n\uFEFF{a\\P}", {"P|\uFEFFa|1"}, {"a|P|0"}, 0, 1},
    // Two pages of one name: a link opens the first.
    {"#D\n#D\n{l\\D}", {"D||0", "D|l|2"}, {"l|D|0"}, 0, 1},
    // The reader keeps 255 characters of a body line: a link past them is no link.
    {"#P\n" + std::string(253, 'x') + "{l\\P}", {"P|" + std::string(253, 'x') + "|1"}, {}, 1, 0},
};

TEST(SourceOutline, ReadsPagesAndMarkupAsTheReaderDoes) {
    for (const OutlineCase& c : Cases) {
        SCOPED_TRACE(c.source);
        TSourceOutline outline(c.source);
        std::vector<std::string> pages, links;
        for (const TOutlinePage& page : outline.Pages)
            pages.push_back(std::string(page.Name) + "|" + page.Title + "|" + std::to_string(page.LastLine));
        for (const TOutlineLink& link : outline.Links)
            links.push_back(Bytes(c.source, link.Label) + "|" + Bytes(c.source, link.Target) + "|" +
                            std::to_string(link.Page));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(static_cast<int>(outline.Colors.size()), c.colors);
        EXPECT_EQ(static_cast<int>(outline.Hidden.size()), c.hidden);
    }
}

// Every place is a byte of the UTF-8 source, whatever stands before it on the line.
TEST(SourceOutline, PlacesAreSourceBytes) {
    const std::string source = "#Ő 😀 cím\né😀┌{ő\\Ő} ^c \\ű}\n";
    TSourceOutline outline(source);
    ASSERT_EQ(outline.Links.size(), 1u);
    const TOutlineLink& link = outline.Links[0];
    EXPECT_EQ(Bytes(source, outline.Pages[0].WrittenName), "Ő");
    EXPECT_EQ(Bytes(source, outline.Pages[0].Header), "#Ő 😀 cím");
    EXPECT_EQ(outline.Pages[0].Title, "😀 cím");
    EXPECT_EQ(Bytes(source, link.Label), "ő");
    EXPECT_EQ(Bytes(source, link.Typed), "Ő");
    ASSERT_EQ(outline.Colors.size(), 1u);
    EXPECT_EQ(Bytes(source, outline.Colors[0].Span), "^c");
    ASSERT_EQ(outline.Hidden.size(), 2u);
    EXPECT_EQ(Bytes(source, outline.Hidden[0].Span), "\\Ő}");
    EXPECT_EQ(outline.Hidden[0].Link, 0);
    EXPECT_EQ(Bytes(source, outline.Hidden[1].Span), "\\ű}");
    EXPECT_EQ(outline.Hidden[1].Link, -1);
    std::size_t label = source.find("ő");
    EXPECT_EQ(outline.LinkAt(label - 1), 0);  // on the "{"
    EXPECT_EQ(outline.LinkAt(source.find("Ő}")), 0);
    EXPECT_EQ(outline.LinkAt(source.find("┌")), -1);
    EXPECT_EQ(std::vector<int>(outline.LinksNaming("\x8A").begin(), outline.LinksNaming("\x8A").end()),
              std::vector<int>{0});
    EXPECT_EQ(outline.Links[0].Page, 0);
}

void ExpectSame(const TSourceOutline& updated, const TSourceOutline& read) {
    EXPECT_EQ(updated.Pages, read.Pages);
    EXPECT_EQ(updated.Links, read.Links);
    EXPECT_EQ(updated.Colors, read.Colors);
    EXPECT_EQ(updated.Hidden, read.Hidden);
    EXPECT_EQ(updated.Tokens, read.Tokens);
    EXPECT_EQ(updated.LineStarts, read.LineStarts);
    EXPECT_EQ(updated.DataLines, read.DataLines);
    for (std::string_view name : {"A", "B", "C", "D"}) {
        EXPECT_EQ(updated.PageNamed(name), read.PageNamed(name)) << name;
        std::span<const int> a = updated.LinksNaming(name), b = read.LinksNaming(name);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << name;
    }
}

// An edit reads again only the pages it touched; the outline is the one the edited source reads to.
TEST(SourceOutline, AnEditGivesTheOutlineOfTheEditedSource) {
    const std::string before =
        "elöl {x\\A}\n#A Első\n{b\\B} ^B \\h}\n\n#B\nszín ^c {a\\A} {c\\C}\n#C\n{d\\D}\n#D vég\nutolsó "
        "{a\\A}";
    struct Edit {
        std::string_view what;
        std::string_view replaced;  // its first occurrence
        std::string_view by;
    };
    const Edit edits[] = {
        {"a character in a body line", "{b\\B}", "{bé\\B}"},
        {"a header taken away: the page joins the one before", "#B\n", ""},
        {"a header added", "{d\\D}", "#Ú\n{d\\D}"},
        {"a target changed", "{c\\C}", "{c\\D}"},
        {"lines joined", "\n\n#B", "\n#B"},
        {"before the first header", "elöl", "#E\nelöl"},
        {"the first header", "#A Első", "#A"},
        {"the end", "utolsó", "utolsó\n#F"},
        {"everything", "", ""},
        {"a Ctrl-Z that ends the data", "#C", "\x1A#C"},
        {"a title from a body line", "#A Első", "#A   "},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        std::string after = before;
        if (edit.what == "everything")
            after.clear();
        else
            after.replace(after.find(edit.replaced), edit.replaced.size(), edit.by);
        TSourceOutline outline(before);
        outline.Update(before, after);
        ExpectSame(outline, TSourceOutline(after));
        // And back.
        outline.Update(after, before);
        ExpectSame(outline, TSourceOutline(before));
    }
}

}  // namespace
