// The HTML export of any page: a name and body lines of arbitrary bytes, with or without the full lines.
// The page must be well formed (only the export's own tags, properly nested; only its four entities; valid
// UTF-8 without control characters), its links must lead to the files of existing pages, and each row's
// text, tags removed and entities read back, must be exactly what the screen shows of its line: so nothing
// from the document came through as markup.
#include <fuzzer/FuzzedDataProvider.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "model/ShownLine.h"
#include "store/DocumentLines.h"
#include "store/Utf8.h"
#include "tools/ExportHtml.h"

namespace {

// The pages that exist: fixed ones, and the fuzzed page itself, each with its file.
struct TPages {
    THtmlSitePages Site;
    std::set<std::string> Files;
};

TPages PagesWith(std::string_view name) {
    std::vector<TIndexEntry> index = {{"START", 0}, {"HELP", 0}, {"A", 0}, {TPageName(name), 0}};
    TPages pages{THtmlSitePages(index), {}};
    std::set<std::string> names;
    for (const TIndexEntry& entry : index) {
        names.insert(entry.Name.str());
        pages.Files.insert(pages.Site.FileOf(entry.Name));
    }
    // One file for each name, in small letters: apart also where case is ignored.
    FUZZ_CHECK(pages.Files.size() == names.size());
    for (const std::string& file : pages.Files)
        FUZZ_CHECK(file.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_.") == std::string::npos);
    return pages;
}

// Valid UTF-8 of at most four bytes a character, and no control character but the line feed.
bool CleanUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            if (lead < 0x20 && lead != '\n') return false;
            ++at;
            continue;
        }
        int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
        if (more < 0 || lead > 0xF4 || at + more >= text.size()) return false;
        for (int i = 1; i <= more; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
        at += 1 + more;
    }
    return true;
}

// The value of an attribute of a tag written as the export writes it: the name, then NAME="VALUE" pairs
// apart by one blank, the values escaped so that they hold no quote. The pairs are read in order, so that
// a value that reads like another attribute (a page named ' href') is not taken for one.
std::string Attribute(std::string_view tag, std::string_view name) {
    constexpr auto npos = std::string_view::npos;
    for (std::size_t at = tag.find(' '); at != npos;) {
        std::size_t equals = tag.find("=\"", at + 1);
        FUZZ_CHECK(equals != npos);
        std::size_t end = tag.find('"', equals + 2);
        FUZZ_CHECK(end != npos);
        if (tag.substr(at + 1, equals - at - 1) == name)
            return std::string(tag.substr(equals + 2, end - equals - 2));
        FUZZ_CHECK(end + 1 == tag.size() || tag[end + 1] == ' ');
        at = end + 1 == tag.size() ? npos : end + 1;
    }
    return "";
}

// Reads the grid between "<pre ...>" and "</pre>" back into the text of its rows, checking its tags.
std::vector<std::string> GridRows(std::string_view html, const TPages& pages) {
    const std::string_view open = "<pre class=\"screen\">\n";
    std::size_t at = html.find(open);
    std::size_t end = html.find("</pre>");
    FUZZ_CHECK(at != std::string_view::npos && end != std::string_view::npos && at < end);
    FUZZ_CHECK(html.find("<pre", at + 1) == std::string_view::npos);
    std::vector<std::string> rows(1);
    std::vector<std::string_view> open_tags;
    for (at += open.size(); at < end;) {
        char c = html[at];
        if (c == '<') {
            std::size_t close = html.find('>', at);
            FUZZ_CHECK(close < end);
            std::string_view tag = html.substr(at + 1, close - at - 1);
            at = close + 1;
            if (tag.starts_with("span class=\"f")) {
                open_tags.push_back("span");
            } else if (tag.starts_with("a ")) {
                FUZZ_CHECK(open_tags.empty());  // links hold spans and nothing else holds links
                std::string href = Attribute(tag, "href");
                FUZZ_CHECK(href.empty() ? Attribute(tag, "class") == "missing" : pages.Files.contains(href));
                open_tags.push_back("a");
            } else {
                FUZZ_CHECK(tag.starts_with('/') && !open_tags.empty() && tag.substr(1) == open_tags.back());
                open_tags.pop_back();
            }
        } else if (c == '&') {
            std::size_t semicolon = html.find(';', at);
            FUZZ_CHECK(semicolon < end);
            std::string_view entity = html.substr(at, semicolon + 1 - at);
            rows.back() += entity == "&amp;" ? '&' : entity == "&lt;" ? '<' : entity == "&gt;" ? '>' : '"';
            FUZZ_CHECK(entity == "&amp;" || entity == "&lt;" || entity == "&gt;" || entity == "&quot;");
            at = semicolon + 1;
        } else if (c == '\n') {
            FUZZ_CHECK(open_tags.empty());  // every row closes what it opens
            rows.emplace_back();
            ++at;
        } else {
            FUZZ_CHECK(c != '>' && c != '"');
            rows.back() += c;
            ++at;
        }
    }
    FUZZ_CHECK(open_tags.empty() && rows.back().empty());
    rows.pop_back();
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    THtmlOptions options{.FullLines = input.ConsumeBool()};
    std::string name = input.ConsumeRandomLengthString(12);
    std::string body = input.ConsumeRemainingBytesAsString();
    std::vector<std::string> lines;
    for (std::size_t from = 0; from <= body.size();) {
        std::size_t feed = std::min(body.find('\n', from), body.size());
        lines.push_back(body.substr(from, feed - from));
        from = feed + 1;
    }

    TPages pages = PagesWith(name);
    std::string html;
    AppendHtmlPageStart(html, TPageName(name));
    for (const std::string& line : lines) AppendHtmlRow(html, KeptText(line), pages.Site, options);
    AppendHtmlPageEnd(html, pages.Site);

    FUZZ_CHECK(CleanUtf8(html));
    std::vector<std::string> rows = GridRows(html, pages);
    FUZZ_CHECK(rows.size() == lines.size());
    int columns = options.FullLines ? static_cast<int>(TLine::MaxLength) : Columns;
    for (std::size_t i = 0; i < lines.size(); ++i)
        FUZZ_CHECK(rows[i] == ShownUtf8(ShownText(TLine(lines[i]), columns)));
    std::string title = "<title>Folianta: ";
    std::size_t titleAt = html.find(title) + title.size();
    std::string_view titleText = std::string_view(html).substr(titleAt, html.find("</title>") - titleAt);
    FUZZ_CHECK(titleText.find_first_of("<>\"") == std::string_view::npos);
    return 0;
}
