#include "tools/lsp/SourceOutline.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "model/Markup.h"
#include "model/ShownLine.h"
#include "store/PageHeader.h"
#include "store/SourceEncoding.h"
#include "store/SourceText.h"
#include "store/TextReader.h"
#include "store/Utf8.h"

namespace {

constexpr auto npos = std::string_view::npos;

// The byte of every character of the Basic Multilingual Plane, or -1: the source mapping asked once per
// character, so that a line costs a table look-up per character rather than a search.
const std::array<std::int16_t, 0x10000>& BmpBytes() {
    static const auto table = [] {
        std::array<std::int16_t, 0x10000> bytes{};
        for (char32_t c = 0; c < 0x10000; ++c) bytes[c] = static_cast<std::int16_t>(SourceByte(c));
        return bytes;
    }();
    return table;
}

int ByteOf(char32_t c) {
    return c < 0x10000 ? BmpBytes()[c] : -1;
}

// The line as import writes it where a character is no byte of its own: a letter typed with a combining
// accent is one byte, a character without a form a "?". Import places every byte at the column (a code
// point) where its character began. Returns whether every character has a form.
bool MapNormalised(std::string_view utf8, TCodePageLine& line) {
    // Import drops a byte-order mark that begins what it reads; inside a source it is a character without
    // a form, which the line keeps as it stands.
    if (utf8.starts_with(Utf8ByteOrderMark)) return false;
    TImportedSource imported = ImportSource(utf8, {.Placeholders = true});
    std::vector<std::uint32_t> columnAt;
    for (std::size_t at = 0; at < utf8.size(); at += DecodeUtf8(utf8, at).second)
        columnAt.push_back(static_cast<std::uint32_t>(at));
    line.Bytes = imported.Document;
    line.At.clear();
    for (std::size_t i = 0; i < line.Bytes.size(); ++i)
        line.At.push_back(columnAt.at(imported.SourceColumn(1, i + 1) - 1));
    line.At.push_back(static_cast<std::uint32_t>(utf8.size()));
    return imported.ErrorCount == 0;
}

// The rest of a header line after its name: a title or a remark, without the blanks around it.
std::string_view Trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The byte at which each line begins; after the last line end there is a line only when something
// stands there.
void IndexLines(std::string_view source, std::vector<std::uint32_t>& starts) {
    starts.clear();
    starts.push_back(0);
    for (std::size_t at = source.find('\n'); at != npos; at = source.find('\n', at + 1))
        starts.push_back(static_cast<std::uint32_t>(at + 1));
}

std::uint32_t LineCount(std::string_view source, const std::vector<std::uint32_t>& starts) {
    return static_cast<std::uint32_t>(starts.size()) - (starts.back() == source.size() ? 1 : 0);
}

// Reads lines of the source into an outline: its items are appended, the source's line starts are given.
class TOutliner {
public:
    TOutliner(TSourceOutline& outline, std::string_view source, const std::vector<std::uint32_t>& starts)
        : outline_(outline), source_(source), starts_(starts) {}

    // Reads the lines from first up to end, or up to where the data ends; returns whether it ended.
    bool Lines(std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t number = first; number < end && !ended_; ++number) {
            std::size_t start = starts_[number];
            std::size_t next = number + 1 < starts_.size() ? starts_[number + 1] - 1 : source_.size();
            Line(number, source_.substr(start, next - start));
        }
        if (!outline_.Pages.empty()) outline_.Pages.back().LastLine = std::min(end, outline_.DataLines) - 1;
        return ended_;
    }

private:
    void Line(std::uint32_t number, std::string_view utf8) {
        TSourceLineRead read = ReadSourceLine(utf8, number == 0, line_);
        ended_ = read != TSourceLineRead::Line;
        if (read == TSourceLineRead::DataEnded) return;
        outline_.DataLines = number + 1;
        std::string_view text = line_.Bytes;
        if (IsHeader(text))
            Header(number, text);
        else if (!outline_.Pages.empty())
            Body(number, text.substr(0, TLine::MaxLength));
    }

    TSourceSpan Span(std::uint32_t number, std::size_t begin, std::size_t end) const {
        std::uint32_t start = starts_[number];
        return {number, start + line_.At[begin], start + line_.At[end]};
    }

    std::string_view SourceBytes(std::uint32_t number, std::size_t begin, std::size_t end) const {
        TSourceSpan span = Span(number, begin, end);
        return source_.substr(span.Begin, span.End - span.Begin);
    }

    void Header(std::uint32_t number, std::string_view text) {
        if (!outline_.Pages.empty()) outline_.Pages.back().LastLine = number - 1;
        std::string_view written = WrittenPageName(text);
        TOutlinePage& page = outline_.Pages.emplace_back();
        page.Name = written;
        page.Header = Span(number, 0, text.size());
        page.WrittenName = Span(number, 1, 1 + written.size());
        page.LastLine = number;
        page.Title = Trimmed(SourceBytes(number, 1 + written.size(), text.size()));
        titled_ = !page.Title.empty();
        AddToken(Span(number, 0, 1 + written.size()), TOutlineToken::Header);
    }

    void Body(std::uint32_t number, std::string_view text) {
        ScanMarkup(text, markup_);
        if (!titled_) TakeTitle(number);
        std::size_t firstLink = outline_.Links.size();
        for (const TLinkMark& mark : markup_.Links) AddLink(number, text, mark);
        bool inLabel = false;
        for (const TMarkupPiece& piece : markup_.Pieces) {
            TSourceSpan span = Span(number, piece.At, piece.At + piece.Size);
            switch (piece.Kind) {
                case TPieceKind::ColorCode:
                    outline_.Colors.push_back({span, piece.Code});
                    AddToken(span, TOutlineToken::ColorCode);
                    break;
                case TPieceKind::HiddenSpan: {
                    int link = LinkHiddenAt(firstLink, piece.At);
                    outline_.Hidden.push_back({span, link});
                    AddToken(span, link >= 0 ? TOutlineToken::LinkTarget : TOutlineToken::HiddenSpan);
                    inLabel = false;
                    break;
                }
                case TPieceKind::LinkOpens:
                    inLabel = true;
                    AddToken(span, TOutlineToken::LinkLabel);
                    break;
                case TPieceKind::Text:
                    if (inLabel) AddToken(span, TOutlineToken::LinkLabel);
                    break;
            }
        }
    }

    // A label's "{" and the text after it are one token.
    void AddToken(const TSourceSpan& span, TOutlineToken::TType type) {
        std::vector<TOutlineToken>& tokens = outline_.Tokens;
        if (!tokens.empty() && tokens.back().Type == type && tokens.back().Span.End == span.Begin &&
            type == TOutlineToken::LinkLabel)
            tokens.back().Span.End = span.End;
        else
            tokens.push_back({span, type});
    }

    // The first body line that shows something gives a page without a title in its header its title, in
    // the characters the source writes it with.
    void TakeTitle(std::uint32_t number) {
        std::string shown;
        for (const TMarkupPiece& piece : markup_.Pieces)
            if (piece.Kind == TPieceKind::Text) shown += SourceBytes(number, piece.At, piece.At + piece.Size);
        std::string_view title = Trimmed(shown);
        if (title.empty()) return;
        outline_.Pages.back().Title = title;
        titled_ = true;
    }

    void AddLink(std::uint32_t number, std::string_view text, const TLinkMark& mark) {
        std::size_t label = static_cast<std::size_t>(mark.Text.data() - text.data());
        std::size_t slash = label + mark.Text.size();
        std::size_t typedEnd = text.find('}', slash + 1);
        if (typedEnd == npos) typedEnd = text.size();
        std::size_t target =
            mark.Target.empty() ? slash + 1 : static_cast<std::size_t>(mark.Target.data() - text.data());
        TOutlineLink& link = outline_.Links.emplace_back();
        link.Open = Span(number, label - 1, label).Begin;
        link.Label = Span(number, label, slash);
        link.Target = Span(number, target, target + mark.Target.size());
        link.Typed = Span(number, slash + 1, typedEnd);
        link.Name = mark.Target;
        slashes_.push_back(slash);
    }

    // The link of this line whose "\" begins the hidden span at, or -1.
    int LinkHiddenAt(std::size_t firstLink, std::size_t at) {
        for (std::size_t i = firstLink; i < outline_.Links.size(); ++i)
            if (slashes_[i] == at) return static_cast<int>(i);
        return -1;
    }

    TSourceOutline& outline_;
    std::string_view source_;
    const std::vector<std::uint32_t>& starts_;
    TCodePageLine line_;
    TMarkup markup_;
    std::vector<std::size_t> slashes_;  // per link, the byte of its line that holds its "\"
    bool ended_ = false;
    bool titled_ = false;
};

}  // namespace

std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at) {
    utf8proc_int32_t c;
    utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                               static_cast<utf8proc_ssize_t>(text.size() - at), &c);
    if (length <= 0) return {InvalidUtf8, 1};
    return {static_cast<char32_t>(c), static_cast<std::size_t>(length)};
}

bool ToCodePageLine(std::string_view utf8, TCodePageLine& line) {
    line.Bytes.clear();
    line.At.clear();
    bool exact = true;
    for (std::size_t at = 0; at < utf8.size();) {
        // Every ASCII character is its own byte: a run of them is copied at once.
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            std::size_t end = at + 1;
            while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
            line.Bytes.append(utf8.substr(at, end - at));
            std::size_t first = line.At.size();
            line.At.resize(first + end - at);
            std::iota(line.At.begin() + static_cast<std::ptrdiff_t>(first), line.At.end(),
                      static_cast<std::uint32_t>(at));
            at = end;
            continue;
        }
        auto [c, length] = DecodeUtf8(utf8, at);
        int byte = ByteOf(c);
        exact = exact && byte >= 0;
        line.Bytes += byte >= 0 ? static_cast<char>(byte) : '?';
        line.At.push_back(static_cast<std::uint32_t>(at));
        at += length;
    }
    line.At.push_back(static_cast<std::uint32_t>(utf8.size()));
    return exact || MapNormalised(utf8, line);
}

// The reader drops every CR of a line (the one of CR LF with it), and a Ctrl-Z cuts the line there; one at
// its start ends the data.
TSourceLineRead ReadSourceLine(std::string_view utf8, bool first, TCodePageLine& line) {
    std::uint32_t skipped = 0;
    if (first && utf8.starts_with(Utf8ByteOrderMark)) {
        skipped = static_cast<std::uint32_t>(Utf8ByteOrderMark.size());
        utf8.remove_prefix(skipped);
    }
    ToCodePageLine(utf8, line);
    for (std::uint32_t& at : line.At) at += skipped;
    std::size_t cut = line.Bytes.find(CtrlZ);
    if (cut == 0) return TSourceLineRead::DataEnded;
    TSourceLineRead read = cut != npos && line.Bytes.find(CtrlZ, cut + 1) != npos ? TSourceLineRead::LastLine
                                                                                  : TSourceLineRead::Line;
    if (cut == npos) cut = line.Bytes.size();
    // The line's text ends before the CR of its CR LF, and at the Ctrl-Z that cuts it.
    std::size_t last = cut;
    while (last > 0 && line.Bytes[last - 1] == '\r') --last;
    std::uint32_t end = line.At[last];
    if (cut == line.Bytes.size() && line.Bytes.find('\r') == npos) {
        line.At.back() = end;
        return read;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cut; ++i) {
        if (line.Bytes[i] == '\r') continue;
        line.Bytes[kept] = line.Bytes[i];
        line.At[kept++] = line.At[i];
    }
    line.Bytes.resize(kept);
    line.At.resize(kept + 1);
    line.At[kept] = end;
    return read;
}

TSourceOutline::TNameKey TSourceOutline::KeyOf(std::string_view name) {
    TNameKey key;
    name = name.substr(0, TPageName::MaxLength);
    std::memcpy(&key.Bytes, name.data(), name.size());
    key.Size = static_cast<std::uint8_t>(name.size());
    return key;
}

namespace {

template <class TKey>
auto KeyRange(const std::vector<std::pair<TKey, int>>& sorted, TKey key) {
    return std::equal_range(sorted.begin(), sorted.end(), std::pair{key, 0},
                            [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace

TSourceOutline::TSourceOutline(std::string_view source) {
    Read(source);
}

void TSourceOutline::Read(std::string_view source) {
    for (auto* items : {&pagesByName_, &linksByName_}) items->clear();
    Pages.clear();
    Links.clear();
    Colors.clear();
    Hidden.clear();
    Tokens.clear();
    LineStarts.clear();
    linkOrder_.clear();
    DataLines = 0;
    IndexLines(source, LineStarts);
    TOutliner(*this, source, LineStarts).Lines(0, LineCount(source, LineStarts));
    IndexNames();
}

void TSourceOutline::IndexNames() {
    pagesByName_.clear();
    linksByName_.clear();
    linkOrder_.clear();
    for (TOutlinePage& page : Pages) page.Opened = false;
    pagesByName_.reserve(Pages.size());
    for (std::size_t i = 0; i < Pages.size(); ++i)
        pagesByName_.push_back({KeyOf(Pages[i].Name), static_cast<int>(i)});
    std::sort(pagesByName_.begin(), pagesByName_.end());
    for (std::size_t i = 0; i < pagesByName_.size(); ++i)
        if (i == 0 || pagesByName_[i - 1].first != pagesByName_[i].first)
            Pages[pagesByName_[i].second].Opened = true;
    linksByName_.reserve(Links.size());
    for (std::size_t i = 0; i < Links.size(); ++i)
        linksByName_.push_back({KeyOf(Links[i].Name), static_cast<int>(i)});
    std::sort(linksByName_.begin(), linksByName_.end());
    // Both tables in the order of names: one walk through them finds the page each link opens.
    linkOrder_.reserve(Links.size());
    auto page = pagesByName_.begin();
    for (const auto& [key, link] : linksByName_) {
        while (page != pagesByName_.end() && page->first < key) ++page;
        Links[link].Page = page != pagesByName_.end() && page->first == key ? page->second : -1;
        linkOrder_.push_back(link);
    }
}

namespace {

// The length of what two texts begin with alike, and of what they end with alike within limit bytes:
// compared a block at a time, as most of a large source is the same after an edit.
constexpr std::size_t Block = 4096;

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    std::size_t size = std::min(a.size(), b.size()), at = 0;
    while (at + Block <= size && std::memcmp(a.data() + at, b.data() + at, Block) == 0) at += Block;
    while (at < size && a[at] == b[at]) ++at;
    return at;
}

std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
    std::size_t at = 0;
    while (at + Block <= limit && std::memcmp(a.end() - at - Block, b.end() - at - Block, Block) == 0)
        at += Block;
    while (at < limit && a[a.size() - 1 - at] == b[b.size() - 1 - at]) ++at;
    return at;
}

// The items of the lines from first up to end of an old outline replaced by those of part, and the items
// after them moved by lines and bytes.
template <class TItem, class TSpanOf, class TMove>
void Splice(std::vector<TItem>& items, std::vector<TItem>& part, std::uint32_t first, std::uint32_t end,
            TSpanOf spanOf, TMove move) {
    auto line = [&](std::uint32_t l) {
        return std::lower_bound(items.begin(), items.end(), l,
                                [&](const TItem& item, std::uint32_t n) { return spanOf(item).Line < n; });
    };
    auto from = line(first);
    auto to = line(end);
    std::size_t after = static_cast<std::size_t>(from - items.begin()) + part.size();
    items.erase(from, to);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(after - part.size()), part.begin(), part.end());
    for (auto item = items.begin() + static_cast<std::ptrdiff_t>(after); item != items.end(); ++item)
        move(*item);
}

void Move(TSourceSpan& span, std::int64_t lines, std::int64_t bytes) {
    span.Line = static_cast<std::uint32_t>(span.Line + lines);
    span.Begin = static_cast<std::uint32_t>(span.Begin + bytes);
    span.End = static_cast<std::uint32_t>(span.End + bytes);
}

}  // namespace

// Only the pages an edit touched are read again: from the header of the page before the first line it
// changed (which joins that page when its header is taken away) to the next header after the last one.
// That header and the lines after it are the same text in both, so their items only move. A Ctrl-Z that
// ends the data, before or after, makes the whole source read again.
void TSourceOutline::Update(std::string_view before, std::string_view after) {
    if (LineStarts.empty() || DataLines != LineCount(before, LineStarts)) return Read(after);
    std::size_t prefix = CommonPrefix(before, after);
    if (prefix == before.size() && before.size() == after.size()) return;
    std::size_t suffix = CommonSuffix(before, after, std::min(before.size(), after.size()) - prefix);
    std::size_t changedEnd = before.size() - suffix;  // the old bytes from prefix up to here changed
    auto pageFrom = [&](std::uint32_t line) {         // the last page whose header is at or before line
        return static_cast<int>(std::upper_bound(Pages.begin(), Pages.end(), line,
                                                 [](std::uint32_t l, const TOutlinePage& page) {
                                                     return l < page.Header.Line;
                                                 }) -
                                Pages.begin()) -
               1;
    };
    std::uint32_t firstLine = LineAt(prefix), lastLine = LineAt(changedEnd);
    int firstPage = pageFrom(firstLine);
    if (firstPage >= 0 && Pages[firstPage].Header.Line == firstLine) --firstPage;
    std::uint32_t start = firstPage < 0 ? 0 : Pages[firstPage].Header.Line;
    auto nextPage = static_cast<std::size_t>(pageFrom(lastLine) + 1);
    std::uint32_t end =
        nextPage < Pages.size() ? Pages[nextPage].Header.Line : static_cast<std::uint32_t>(LineStarts.size());

    auto lineEnds = [](std::string_view text) { return std::count(text.begin(), text.end(), '\n'); };
    std::int64_t lines = lineEnds(after.substr(prefix, after.size() - suffix - prefix)) -
                         lineEnds(before.substr(prefix, changedEnd - prefix));
    std::int64_t bytes = static_cast<std::int64_t>(after.size()) - static_cast<std::int64_t>(before.size());
    IndexLines(after, LineStarts);
    auto newEnd = static_cast<std::uint32_t>(end + lines);
    TSourceOutline part;
    if (TOutliner(part, after, LineStarts).Lines(start, std::min(newEnd, LineCount(after, LineStarts))))
        return Read(after);

    bool sameNames = SameNames(start, end, part);
    Splice(
        Pages, part.Pages, start, end, [](const TOutlinePage& page) { return page.Header; },
        [&](TOutlinePage& page) {
            Move(page.Header, lines, bytes);
            Move(page.WrittenName, lines, bytes);
            page.LastLine = static_cast<std::uint32_t>(page.LastLine + lines);
        });
    auto firstLink = static_cast<int>(
        std::lower_bound(Links.begin(), Links.end(), start,
                         [](const TOutlineLink& link, std::uint32_t l) { return link.Label.Line < l; }) -
        Links.begin());
    std::size_t oldLinks = Links.size();
    Splice(
        Links, part.Links, start, end, [](const TOutlineLink& link) { return link.Label; },
        [&](TOutlineLink& link) {
            link.Open = static_cast<std::uint32_t>(link.Open + bytes);
            for (TSourceSpan* span : {&link.Label, &link.Target, &link.Typed}) Move(*span, lines, bytes);
        });
    int linksMoved = static_cast<int>(Links.size()) - static_cast<int>(oldLinks);
    for (TOutlineHidden& hidden : part.Hidden)
        if (hidden.Link >= 0) hidden.Link += firstLink;
    Splice(
        Hidden, part.Hidden, start, end, [](const TOutlineHidden& hidden) { return hidden.Span; },
        [&](TOutlineHidden& hidden) {
            Move(hidden.Span, lines, bytes);
            if (hidden.Link >= 0) hidden.Link += linksMoved;
        });
    Splice(
        Colors, part.Colors, start, end, [](const TOutlineColor& color) { return color.Span; },
        [&](TOutlineColor& color) { Move(color.Span, lines, bytes); });
    Splice(
        Tokens, part.Tokens, start, end, [](const TOutlineToken& token) { return token.Span; },
        [&](TOutlineToken& token) { Move(token.Span, lines, bytes); });
    DataLines = LineCount(after, LineStarts);
    if (!Pages.empty()) Pages.back().LastLine = DataLines - 1;
    if (!sameNames) IndexNames();
}

// Whether the lines from first up to end hold pages and links of the same names as part, as when the text
// of a body line is typed: the tables by name then stay as they are, and part takes what they tell.
bool TSourceOutline::SameNames(std::uint32_t first, std::uint32_t end, TSourceOutline& part) const {
    auto lines = [&](const auto& items, auto spanOf) {
        auto line = [&](std::uint32_t l) {
            return std::lower_bound(items.begin(), items.end(), l,
                                    [&](const auto& item, std::uint32_t n) { return spanOf(item).Line < n; });
        };
        return std::pair{line(first), line(end)};
    };
    auto [firstPage, endPage] = lines(Pages, [](const TOutlinePage& page) { return page.Header; });
    auto [firstLink, endLink] = lines(Links, [](const TOutlineLink& link) { return link.Label; });
    auto sameName = [](const auto& a, const auto& b) { return a.Name == b.Name; };
    if (!std::equal(firstPage, endPage, part.Pages.begin(), part.Pages.end(), sameName) ||
        !std::equal(firstLink, endLink, part.Links.begin(), part.Links.end(), sameName))
        return false;
    for (std::size_t i = 0; i < part.Pages.size(); ++i) part.Pages[i].Opened = firstPage[i].Opened;
    for (std::size_t i = 0; i < part.Links.size(); ++i) part.Links[i].Page = firstLink[i].Page;
    return true;
}

int TSourceOutline::PageNamed(std::string_view name) const {
    auto [first, last] = KeyRange(pagesByName_, KeyOf(name));
    return first == last ? -1 : first->second;
}

std::span<const int> TSourceOutline::LinksNaming(std::string_view name) const {
    auto [first, last] = KeyRange(linksByName_, KeyOf(name));
    return {linkOrder_.data() + (first - linksByName_.begin()), static_cast<std::size_t>(last - first)};
}

int TSourceOutline::PageAt(std::uint32_t line) const {
    auto after =
        std::upper_bound(Pages.begin(), Pages.end(), line,
                         [](std::uint32_t l, const TOutlinePage& page) { return l < page.Header.Line; });
    if (after == Pages.begin()) return -1;
    int page = static_cast<int>(after - Pages.begin()) - 1;
    return line <= Pages[page].LastLine ? page : -1;
}

std::uint32_t TSourceOutline::LineAt(std::size_t offset) const {
    auto after = std::upper_bound(LineStarts.begin(), LineStarts.end(), offset);
    return static_cast<std::uint32_t>(after - LineStarts.begin()) - 1;
}

namespace {

// The innermost item of a vector in source order that holds the cursor: the last one of its line.
template <class TItem, class TSpanOf>
int Innermost(const std::vector<TItem>& items, std::uint32_t line, std::size_t offset, TSpanOf spanOf) {
    auto first = std::lower_bound(items.begin(), items.end(), line,
                                  [&](const TItem& item, std::uint32_t l) { return spanOf(item).Line < l; });
    int found = -1;
    for (auto item = first; item != items.end() && spanOf(*item).Line == line; ++item)
        if (spanOf(*item).Holds(offset)) found = static_cast<int>(item - items.begin());
    return found;
}

}  // namespace

int TSourceOutline::LinkAt(std::size_t offset) const {
    std::uint32_t line = LineAt(offset);
    int target = Innermost(Links, line, offset, [](const TOutlineLink& link) { return link.Typed; });
    if (target >= 0) return target;
    // A label reaches from its "{" to its "", where the target part begins.
    return Innermost(Links, line, offset, [](const TOutlineLink& link) {
        return TSourceSpan{link.Label.Line, link.Open, link.Label.End};
    });
}

int TSourceOutline::ColorAt(std::size_t offset) const {
    return Innermost(Colors, LineAt(offset), offset, [](const TOutlineColor& color) { return color.Span; });
}

std::string_view TSourceOutline::LineText(std::string_view source, std::uint32_t line) const {
    if (line >= LineStarts.size()) return {};
    std::size_t start = LineStarts[line];
    std::size_t end = line + 1 < LineStarts.size() ? LineStarts[line + 1] - 1 : source.size();
    std::string_view text = source.substr(start, end - start);
    if (text.ends_with('\r')) text.remove_suffix(1);
    return text;
}

bool CodePageName(std::string_view utf8, std::string& name) {
    TCodePageLine line;
    bool exact = ToCodePageLine(utf8, line);
    name = line.Bytes;
    return exact;
}

std::string SourceForm(std::string_view cp852) {
    return ExportSource(cp852);
}

std::vector<std::string> ShownRows(const TSourceOutline& outline, std::string_view source, int page,
                                   int count) {
    std::vector<std::string> rows;
    const TOutlinePage& shown = outline.Pages.at(static_cast<std::size_t>(page));
    TCodePageLine line;
    TMarkup markup;
    std::string text;
    for (std::uint32_t number = shown.Header.Line + 1;
         number <= shown.LastLine && static_cast<int>(rows.size()) < count; ++number) {
        ReadSourceLine(outline.LineText(source, number), number == 0, line);
        ShownText(std::string_view(line.Bytes).substr(0, TLine::MaxLength), text, markup);
        rows.push_back(ShownUtf8(text));
    }
    return rows;
}
