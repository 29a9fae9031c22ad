// The outline of a document source, the UTF-8 text "import" reads: its pages, links, colour codes and hidden
// spans, each placed in the source, and the index from a page name to its header and to the links that
// open it. Each source line is turned into the code page 852 bytes the document will hold, and those are
// read by the reader's own rules: the line rules (CR dropped, Ctrl-Z ending the data), the header rule and
// the markup scan of the body line the reader keeps. Places are kept as byte offsets into the UTF-8 source,
// which the language server turns into the editor's positions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/ShortString.h"

// The bytes Begin to End of the source, [Begin, End), on its line Line (from 0; lines end with LF, as the
// reader's lines do).
struct TSourceSpan {
    std::uint32_t Line = 0;
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;

    // Whether a cursor at offset stands in the span or at its end.
    bool Holds(std::size_t offset) const { return offset >= Begin && offset <= End; }
    friend bool operator==(const TSourceSpan&, const TSourceSpan&) = default;
};

struct TOutlinePage {
    TPageName Name;              // code page 852, as the reader names the page: the first 8 characters
    TSourceSpan Header;          // the whole header line
    TSourceSpan WrittenName;     // the name as written after the "#", up to the first blank
    std::uint32_t LastLine = 0;  // the page's last line: its header's when it has no body lines
    bool Opened = false;         // the first page of its name, the one links to the name open
    // UTF-8: what the header line holds after the name (a title or a remark, as authors write one), or
    // else the first body line that shows something, as it shows; without the blanks around it.
    std::string Title;

    friend bool operator==(const TOutlinePage&, const TOutlinePage&) = default;
};

struct TOutlineLink {
    std::uint32_t Open = 0;  // the "{"
    TSourceSpan Label;       // between the "{" and the first "\" after it, markup included
    TSourceSpan Target;  // the target as the scan reads it (empty at the "\" + 1 when the markup gives none)
    TSourceSpan Typed;  // after the "\" up to the first "}" or the end of the line: what a target is typed in
    TPageName Name;     // the page name the link asks for: the target's first 8 characters
    int Page = -1;      // the page it opens, the first of that name, or -1 when no page has it

    friend bool operator==(const TOutlineLink&, const TOutlineLink&) = default;
};

struct TOutlineColor {
    TSourceSpan Span;  // the mark and its code byte
    unsigned char Code = 0;

    friend bool operator==(const TOutlineColor&, const TOutlineColor&) = default;
};

struct TOutlineHidden {
    TSourceSpan Span;  // the "\" up to and including its "}", or to the end of the line
    int Link = -1;     // the link whose target it hides, or -1

    friend bool operator==(const TOutlineHidden&, const TOutlineHidden&) = default;
};

// What the semantic tokens mark, in source order and none overlapping: a header's "#" and name, a link's
// "{" and the text of its label up to a mark inside it, a link's hidden target with its "\" and "}", a
// colour code, any other hidden span.
struct TOutlineToken {
    enum TType : std::uint8_t { Header, LinkLabel, LinkTarget, ColorCode, HiddenSpan };
    TSourceSpan Span;
    TType Type;
    friend bool operator==(const TOutlineToken&, const TOutlineToken&) = default;
};

class TSourceOutline {
public:
    TSourceOutline() = default;
    explicit TSourceOutline(std::string_view source);
    // Reads the source anew, in the memory the outline of the one before it took.
    void Read(std::string_view source);
    // Reads after, the source before was edited into, anew only where the two differ.
    void Update(std::string_view before, std::string_view after);

    std::vector<TOutlinePage> Pages;     // in source order
    std::vector<TOutlineLink> Links;     // in source order
    std::vector<TOutlineColor> Colors;   // in source order
    std::vector<TOutlineHidden> Hidden;  // in source order
    std::vector<TOutlineToken> Tokens;
    std::vector<std::uint32_t> LineStarts;  // the byte of the source at which each line begins
    std::uint32_t DataLines = 0;  // the lines before a Ctrl-Z that ends the data: the only ones read

    // The page a link naming name opens (the first of that name), or -1.
    int PageNamed(std::string_view name) const;
    // Every link whose target names name, in source order, whether a page has that name or not.
    std::span<const int> LinksNaming(std::string_view name) const;
    // The line (LF-ended) that holds the byte at offset.
    std::uint32_t LineAt(std::size_t offset) const;
    // The page whose lines hold line, or -1 for the lines before the first header.
    int PageAt(std::uint32_t line) const;
    // The link whose label or target part holds the cursor at offset, or -1; the innermost of nested links.
    int LinkAt(std::size_t offset) const;
    int ColorAt(std::size_t offset) const;
    // The UTF-8 text of a line of source, without its line end.
    std::string_view LineText(std::string_view source, std::uint32_t line) const;

private:
    // A page name as a number and a length, for sorting: the pages and the links by the name they have or
    // ask for, each name's in source order, searched by halving. Sorting them once costs less than a hash
    // table's entry and list for every name.
    struct TNameKey {
        std::uint64_t Bytes = 0;
        std::uint8_t Size = 0;
        friend auto operator<=>(const TNameKey&, const TNameKey&) = default;
    };
    static TNameKey KeyOf(std::string_view name);
    void IndexNames();
    bool SameNames(std::uint32_t first, std::uint32_t end, TSourceOutline& part) const;
    std::vector<std::pair<TNameKey, int>> pagesByName_;
    std::vector<std::pair<TNameKey, int>> linksByName_;
    std::vector<int> linkOrder_;  // the links of linksByName_, in its order
};

// A source line as code page 852 bytes, as import would write it, each byte with the byte of the source
// line it comes from (At[i]; At[Bytes.size()] is the line's end). A character the code page lacks stands
// as "?", so that it is neither markup nor a blank; import refuses it, and the diagnostics name it.
struct TCodePageLine {
    std::string Bytes;
    std::vector<std::uint32_t> At;
};
// The character at text[at] and its length in bytes; an invalid byte is InvalidUtf8, of length 1.
constexpr char32_t InvalidUtf8 = 0xFFFFFFFF;
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at);

// The bytes of a line of UTF-8 (without its line end) as import writes them; returns false when a
// character has no form there.
bool ToCodePageLine(std::string_view utf8, TCodePageLine& line);
// A line of a source as the reader reads its bytes: a byte-order mark at the start of the first line
// dropped, every CR dropped, the text cut at a Ctrl-Z. A Ctrl-Z at the start of the line ends the data
// before it, a second one in the rest a Ctrl-Z cut off ends it after the line.
enum class TSourceLineRead { DataEnded, Line, LastLine };
TSourceLineRead ReadSourceLine(std::string_view utf8, bool first, TCodePageLine& line);

// A page name given in UTF-8 as code page 852 bytes; false when a character has no form there.
bool CodePageName(std::string_view utf8, std::string& name);
// Code page 852 text in its source form, UTF-8.
std::string SourceForm(std::string_view cp852);

// The rows a page shows, as the reader's screen shows them (80 columns, markup left out), in UTF-8: its
// first count body lines.
std::vector<std::string> ShownRows(const TSourceOutline& outline, std::string_view source, int page,
                                   int count);
