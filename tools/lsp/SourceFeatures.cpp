/*
 * Answers the editor's requests about source texts, from definition and hover to rename and quick
 * fixes. A request's position becomes a byte offset through Cursor or Document.Range, the outline
 * tells which page, link or colour code stands there, and the spans found go back to editor
 * positions through Range. Edits are only returned as JSON for the client to apply; the text is
 * not changed here. Answers that can grow very long are appended as JSON text through TJsonList,
 * the others are built as JSON values. Page names are compared in code page 852, so a name typed
 * by the user is converted before it is looked up.
 */
#include "tools/lsp/SourceFeatures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "model/ColorCode.h"
#include "model/Markup.h"
#include "model/Palette.h"
#include "store/PageHeader.h"
#include "store/Transliteration.h"
#include "store/Utf8.h"
#include "tools/lsp/LspError.h"
#include "tools/lsp/LspFraming.h"

using nlohmann::json;

namespace {

// Rows a hover shows of the page a link opens, and the most completions sent at once: an editor asks again
// as more of the name is typed.
constexpr int HoverRows = 12;
constexpr std::size_t MostCompletions = 200;
// The most pages a search over the open documents lists: a client asks as the query is typed, first with
// an empty one that every page matches.
constexpr std::size_t MostSymbols = 1000;

// Protocol numbers.
constexpr int SymbolKindClass = 5;
constexpr int CompletionKindFile = 17;
constexpr int CompletionKindColor = 16;
constexpr int HighlightRead = 2;
constexpr int HighlightWrite = 3;

// The objects of answers that list a place for every link, ten thousand of them for a page much linked to,
// are built member by member: nlohmann::json's initializer lists copy every member once more.
json Object() {
    return json(json::value_t::object);
}

json PositionJson(const TLspPosition& position) {
    json object = Object();
    object["line"] = position.Line;
    object["character"] = position.Character;
    return object;
}

json Range(const TOpenSource& source, std::size_t begin, std::size_t end) {
    TLspRange positions = source.Document.Positions({begin, end});
    json range = Object();
    range["start"] = PositionJson(positions.Start);
    range["end"] = PositionJson(positions.End);
    return range;
}
json Range(const TOpenSource& source, const TSourceSpan& span) {
    return Range(source, span.Begin, span.End);
}
json Location(const TOpenSource& source, const TSourceSpan& span) {
    json location = Object();
    location["uri"] = source.Document.Uri();
    location["range"] = Range(source, span);
    return location;
}

json Highlight(const TOpenSource& source, const TSourceSpan& span, int kind) {
    json highlight = Object();
    highlight["range"] = Range(source, span);
    highlight["kind"] = kind;
    return highlight;
}

std::size_t Cursor(const TOpenSource& source, const json& params) {
    if (!params.is_object() || !params.contains("position"))
        throw TLspError(TLspErrorCode::InvalidParams, "the request names no \"position\"");
    return source.Document.ByteOffset(params["position"]);
}

// A page as symbols and completions name it; the page of the empty name is "#", as its header is written.
std::string SymbolName(const TOutlinePage& page) {
    return page.Name.empty() ? std::string(1, HeaderMark) : SourceForm(page.Name);
}

// The page a place is about: the one a link there opens or asks for (name), or the one whose header holds
// it. Page is -1 for a link to no page; false when the place names no page at all.
struct TNamedPage {
    int Page = -1;
    std::string Name;  // code page 852
};

// A link at the offset is preferred, and its page may be -1 while its name is still given, so
// links to a page that does not exist can be listed too. Otherwise only the header of the page
// counts; an offset elsewhere in the page's text gives false and leaves named as it was.
bool PageNamedAt(const TSourceOutline& outline, std::size_t offset, TNamedPage& named) {
    if (int link = outline.LinkAt(offset); link >= 0) {
        named = {outline.Links[link].Page, std::string(outline.Links[link].Name)};
        return true;
    }
    int page = outline.PageAt(outline.LineAt(offset));
    if (page < 0 || !outline.Pages[page].Header.Holds(offset)) return false;
    named = {page, std::string(outline.Pages[page].Name)};
    return true;
}

// The page of a header is opened by the links naming it only when it is the first page of that name.
bool OpenedByLinks(const TSourceOutline& outline, const TNamedPage& named) {
    // A name without a page has no header to choose between, so the links bearing it all belong
    // together.
    return named.Page < 0 || outline.Pages[named.Page].Opened;
}

// Where a link names its page: its target, or its label when the markup gives no target.
const TSourceSpan& NamingSpan(const TOutlineLink& link) {
    // An empty span, Begin equal to End, is how a missing target shows.
    return link.Target.Begin < link.Target.End ? link.Target : link.Label;
}

// Empty for a later page that shares its name with an earlier one: the links with that name open
// the earlier page. The span points into the outline and lasts no longer than it.
std::span<const int> ReferringLinks(const TSourceOutline& outline, const TNamedPage& named) {
    if (!OpenedByLinks(outline, named)) return {};
    return outline.LinksNaming(named.Name);
}

// A fence no row can end: longer than every run of backquotes in them.
std::string Fence(const std::vector<std::string>& rows) {
    // Starting from 2 gives a fence of at least three backquotes, the shortest Markdown takes. A
    // row with a run of four gives five.
    std::size_t longest = 2;
    for (const std::string& row : rows) {
        std::size_t run = 0;
        for (char c : row) {
            run = c == '`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return std::string(longest + 1, '`');
}

std::string HexColor(TRgb color) {
    // The mark, six hex digits and the closing zero fill the 8 bytes exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(PixelOf(color)));
    return text;
}

json ColorJson(TRgb color) {
    // The pixel is read as 0xRRGGBB, and each channel is scaled to the protocol's range of 0 to 1:
    // 0x55 is 85, and 85 / 255 is about 0.333.
    TRgb pixel = PixelOf(color);
    json object = Object();
    object["red"] = (pixel >> 16 & 0xFF) / 255.0;
    object["green"] = (pixel >> 8 & 0xFF) / 255.0;
    object["blue"] = (pixel & 0xFF) / 255.0;
    object["alpha"] = 1.0;
    return object;
}

// What a colour code does, in words: "light green on black".
std::string ColorCodeText(unsigned char code) {
    TColorCodeRule rule = ColorCodeRule(code);
    std::string back =
        rule.OnAltBack ? "on " + std::string(PaletteColorNames[PaletteIndexOf(AltBackground)]) : "on black";
    // rule.Index is read only after this test; a code that keeps the text colour names none of its
    // own.
    if (!SetsTextColor(rule)) return "the text colour kept, " + back;
    return std::string(PaletteColorNames[rule.Index]) + " " + back;
}

std::string HoverOnLink(const TOpenSource& source, const TOutlineLink& link) {
    const TSourceOutline& outline = source.Outline;
    if (link.Page < 0) return "No page **" + SourceForm(link.Name) + "**: the link opens an empty page.";
    const TOutlinePage& page = outline.Pages[link.Page];
    // At most HoverRows rows are asked for, and those at the end that are empty or only blanks are
    // dropped, so a short page does not leave a gap in the hover.
    std::vector<std::string> rows = ShownRows(outline, source.Document.Text(), link.Page, HoverRows);
    while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) rows.pop_back();
    std::string text = "Page **" + SymbolName(page) + "**";
    if (!page.Title.empty()) text += ": " + page.Title;
    // Made from the rows that are left, since its length depends on the backquotes in them; the
    // same fence opens and closes the block.
    std::string fence = Fence(rows);
    text += "\n\n" + fence + "text\n";
    for (const std::string& row : rows) text += row + "\n";
    return text + fence;
}

bool IsMarkupByte(char c) {
    return StartsMarkup(c) || c == '}';
}

// The characters of name in order in candidate, ignoring the case of ASCII letters.
bool HoldsInOrder(std::string_view candidate, std::string_view name) {
    // Each character of candidate moves at on when it matches the next one wanted. For "mn" in
    // "Main", M and n match in turn and at reaches 2, so the answer is true; "nm" stops at 1. An
    // empty name matches every candidate, and bytes outside A to Z are compared as they are.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t at = 0;
    for (char c : candidate)
        if (at < name.size() && lower(c) == lower(name[at])) ++at;
    return at == name.size();
}

// What a completed name replaces: the target typed so far and the rest of its name after the cursor, up to
// a blank or a mark. A target still being typed has no "}" yet, and the text after it is no part of it.
std::size_t TypedNameEnd(std::string_view text, const TOutlineLink& link, std::size_t cursor) {
    // With the cursor after "Ma" in a target "Main", the end runs on over "in", so the whole name
    // is replaced. In "Main page" it stops at the blank, and "page" is left alone.
    std::size_t end = cursor;
    while (end < link.Typed.End && text[end] != ' ' && !IsMarkupByte(text[end])) ++end;
    return end;
}

json PageCompletions(const TOpenSource& source, const TOutlineLink& link, std::size_t cursor) {
    const TSourceOutline& outline = source.Outline;
    std::string_view text = source.Document.Text();
    std::string typed;
    // Only what stands before the cursor filters the pages; the rest of the name is replaced but
    // not matched. It is converted because page.Name is in code page 852.
    CodePageName(text.substr(link.Typed.Begin, cursor - link.Typed.Begin), typed);
    json items = json::array();
    bool incomplete = false;
    // The same range serves every item, so the positions are worked out once.
    json range = Range(source, link.Typed.Begin, TypedNameEnd(text, link, cursor));
    for (const TOutlinePage& page : outline.Pages) {
        // A later page of a name already used cannot be opened by a link, and offering it would
        // show the same label twice.
        if (!page.Opened || !HoldsInOrder(page.Name, typed)) continue;
        // Tested when one more match turns up, so exactly 200 matches still make a complete list,
        // and the 201st marks it incomplete.
        if (items.size() == MostCompletions) {
            incomplete = true;
            break;
        }
        std::string name = SourceForm(page.Name);
        items.push_back({{"label", name},
                         {"kind", CompletionKindFile},
                         {"detail", page.Title},
                         {"textEdit", {{"range", range}, {"newText", name}}}});
    }
    return {{"isIncomplete", incomplete}, {"items", std::move(items)}};
}

// The codes with a text colour of their own: "A" to "N" on black, "a" to "n" on the alternative
// background.
json ColorCompletions(const TOpenSource& source, std::size_t cursor) {
    // The letter is inserted at the cursor unless the cursor stands just behind the mark of a code
    // that is already there: between "^" and "A" the old "A" is replaced, so no second letter
    // appears.
    std::size_t end = cursor;
    if (int code = source.Outline.ColorAt(cursor);
        code >= 0 && source.Outline.Colors[code].Span.Begin + 1 == cursor)
        end = source.Outline.Colors[code].Span.End;
    json items = json::array();
    for (char first : {'A', 'a'}) {
        for (int index = 1; index <= 14; ++index) {
            // Index 1 gives "A" or "a", index 14 gives "N" or "n".
            auto code = static_cast<unsigned char>(first + index - 1);
            TRgb color = DosPalette[ColorCodeRule(code).Index];
            std::string label(1, static_cast<char>(code));
            // The sort text runs from "0b" for "A" to "0o" for "N" and then from "1b" for "a" to
            // "1o" for "n". It keeps the codes on black together and in palette order, where a
            // client sorting by label without regard to case would mix "A" with "a".
            items.push_back(
                {{"label", label},
                 {"kind", CompletionKindColor},
                 {"detail", ColorCodeText(code)},
                 {"documentation", HexColor(color)},
                 {"sortText", std::string(1, first == 'A' ? '0' : '1') + static_cast<char>('a' + index)},
                 {"textEdit", {{"range", Range(source, cursor, end)}, {"newText", label}}}});
        }
    }
    return {{"isIncomplete", false}, {"items", std::move(items)}};
}

// A JSON array written as text: "[" at once, a "," before each entry but the first, "]" at its close.
class TJsonList {
public:
    explicit TJsonList(std::string& text) : text_(text) { text_ += '['; }

    // Call it before the text of each entry; the entry itself is then appended to the same string.
    void Next() {
        if (!empty_) text_ += ',';
        empty_ = false;
    }
    void Close() { text_ += ']'; }
    std::string& Text() { return text_; }

private:
    // Only a reference is held, so the string must outlive the list, and callers may append to it
    // directly between Next and Close.
    std::string& text_;
    bool empty_ = true;
};

// The token's place in the editor's units, cut at the end of its line where the editor's lines (a lone CR
// ends one there) split it.
struct TTokenPlace {
    std::size_t Line, Start, Length;
};

TTokenPlace TokenPlace(const TLspDocument& document, const TSourceSpan& span) {
    auto [start, end] = document.Positions({span.Begin, span.End});
    // The length below is a difference of characters and means something only when both ends are
    // on one line.
    if (end.Line != start.Line) end = document.Position(document.LineBytes(start.Line).End);
    return {start.Line, start.Character, end.Character - start.Character};
}

void AddToken(TJsonList& data, TTokenPlace& last, const TLspDocument& document, const TSourceSpan& span,
              int type) {
    if (span.Begin == span.End) return;
    TTokenPlace place = TokenPlace(document, span);
    // Returning before last is set keeps the next token relative to the last one actually written.
    if (place.Length == 0) return;
    std::size_t deltaStart = place.Line == last.Line ? place.Start - last.Start : place.Start;
    // The five numbers are written at once: half a million tokens make two and a half million numbers.
    char text[5 * 21];
    // Each number has 21 bytes: at most 20 digits for a 64-bit value, and its comma.
    char* at = text;
    for (std::size_t number :
         {place.Line - last.Line, deltaStart, place.Length, static_cast<std::size_t>(type), std::size_t{0}}) {
        at = std::to_chars(at, std::end(text), number).ptr;
        *at++ = ',';
    }
    data.Next();
    // Leaves out the comma after the fifth number; data.Next() has already put the one between
    // tokens.
    data.Text().append(text, at - 1);
    last = place;
}

// Why a name cannot be a page's, or empty: what the header rule and the markup would make of it.
std::string NameRefusal(std::string_view utf8, const std::string& cp852, bool exact) {
    // The tests for emptiness and exact conversion come first, because the loop below judges the
    // converted bytes.
    if (utf8.empty()) return "a page name cannot be empty";
    if (!exact) return "\"" + std::string(utf8) + "\" holds a character code page 852 lacks";
    for (char c : cp852) {
        if (c == ' ') return "a page name cannot hold a blank: the header's name ends at the first one";
        if (IsMarkupByte(c))
            return std::string("a page name cannot hold \"") + c + "\": in a link's target it is markup";
        // The cast matters where char is signed: bytes from 0x80 up, which code page 852 uses for
        // accented letters, would be negative there and be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a page name cannot hold a control character";
    }
    return {};
}

std::string LineName(std::uint32_t line) {
    // Lines are counted from 0 inside and shown from 1.
    return "line " + std::to_string(line + 1);
}

struct TRenamed {
    TNamedPage Named;
    TSourceSpan Span;  // the name renamed at the place asked about
};

// Narrower than PageNamedAt: the cursor must be on a link's typed target or on the written name of
// a header, not on a label or elsewhere in the header. The page may be -1, so links to a page that
// does not exist can be renamed too. Any other place raises, which also makes prepareRename answer
// with an error.
TRenamed RenamedAt(const TOpenSource& source, const json& params) {
    const TSourceOutline& outline = source.Outline;
    std::size_t cursor = Cursor(source, params);
    TRenamed renamed;
    if (int link = outline.LinkAt(cursor); link >= 0 && outline.Links[link].Typed.Holds(cursor)) {
        const TOutlineLink& at = outline.Links[link];
        renamed = {{at.Page, std::string(at.Name)}, at.Target};
        return renamed;
    }
    int page = outline.PageAt(outline.LineAt(cursor));
    if (page >= 0 && outline.Pages[page].WrittenName.Holds(cursor)) {
        renamed = {{page, std::string(outline.Pages[page].Name)}, outline.Pages[page].WrittenName};
        return renamed;
    }
    throw TLspError(TLspErrorCode::RequestFailed,
                    "no page name here: a page is renamed at its header's name or at a link's target");
}

// A character the code page lacks and its plain form, where the document holds it.
struct TTypographic {
    std::size_t Begin, End;
    const TTransliteration* Plain;
};

std::vector<TTypographic> TypographicCharacters(std::string_view text, std::size_t begin, std::size_t end) {
    std::vector<TTypographic> found;
    // A start inside a character is moved back to its first byte: in UTF-8 the bytes that continue
    // a character are 10xxxxxx, so masking with 0xC0 leaves 0x80. A range beginning at the second
    // byte of a three-byte character therefore still finds it.
    begin = std::min(begin, text.size());
    while (begin > 0 && begin < text.size() && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80)
        --begin;
    // A character that starts before end is listed whole, even when its last bytes lie beyond end.
    for (std::size_t at = begin; at < end && at < text.size();) {
        auto [c, length] = DecodeUtf8(text, at);
        // A byte-order mark that begins the source is dropped by import, not written.
        if (const TTransliteration* plain = FindTransliteration(c); plain != nullptr && at > 0)
            found.push_back({at, at + length, plain});
        at += length;
    }
    return found;
}

std::string Utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

// With begin equal to end the edit inserts text and replaces nothing.
json TextEdit(const TOpenSource& source, std::size_t begin, std::size_t end, const std::string& text) {
    json edit = Object();
    edit["range"] = Range(source, begin, end);
    edit["newText"] = text;
    return edit;
}

// The edits of the document, moved in whole: an initializer list would copy them.
json WorkspaceEdit(const TOpenSource& source, json edits) {
    json changes = Object();
    changes[source.Document.Uri()] = std::move(edits);
    json edit = Object();
    edit["changes"] = std::move(changes);
    return edit;
}

json QuickFix(const TOpenSource& source, const std::string& title, json edits) {
    return {{"title", title}, {"kind", "quickfix"}, {"edit", WorkspaceEdit(source, std::move(edits))}};
}

// The line end the source uses: that of its first line.
std::string_view LineEnd(std::string_view text) {
    // A line feed at offset 0 has no byte before it to test. A text with no line feed at all gets
    // "\n".
    std::size_t lf = text.find('\n');
    return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

void AddCreatePage(const TOpenSource& source, const TOutlineLink& link, json& actions) {
    std::string_view text = source.Document.Text();
    std::string_view target = text.substr(link.Target.Begin, link.Target.End - link.Target.Begin);
    // Only a link that opens no page and has a written target can be given one.
    if (link.Page >= 0 || target.empty()) return;
    std::string name;
    // name is passed by reference and CodePageName fills it while the arguments are evaluated, so
    // NameRefusal reads the converted name. A target that could not stand in a header gets no
    // action.
    if (!NameRefusal(target, name, CodePageName(target, name)).empty()) return;
    std::string_view end = LineEnd(text);
    // A header must begin its own line. When the last line is unfinished in a text with CR LF
    // ends, the edit is CR LF, the mark and the name, CR LF; when the text ends in a line feed,
    // the first CR LF is left out.
    std::string header = text.empty() || text.ends_with('\n') ? "" : std::string(end);
    header += HeaderMark + std::string(target) + std::string(end);
    actions.push_back(QuickFix(source, "Create page \"" + std::string(target) + "\" at the end",
                               json::array({TextEdit(source, text.size(), text.size(), header)})));
}

void AddPlainForms(const TOpenSource& source, std::size_t begin, std::size_t end, json& actions) {
    std::string_view text = source.Document.Text();
    // A bare cursor is an empty range, which would hold no character; begin + 1 makes it take in
    // the one that follows.
    std::vector<TTypographic> here = TypographicCharacters(text, begin, std::max(end, begin + 1));
    for (const TTypographic& one : here) {
        std::string plain = Utf8(one.Plain->Plain);
        std::string title = "Write " + CharacterName(one.Plain->Character, true) +
                            (plain.empty() ? " as nothing" : " as \"" + plain + "\"");
        actions.push_back(
            QuickFix(source, title, json::array({TextEdit(source, one.Begin, one.End, plain)})));
    }
    // The whole document is searched only when the place asked about has such a character, so
    // other requests do not pay for it.
    if (here.empty()) return;
    // The ranges all count in the text as it is now, which is how the protocol applies the edits
    // of one document, so no edit has to allow for the others.
    json edits = json::array();
    for (const TTypographic& one : TypographicCharacters(text, 0, text.size()))
        edits.push_back(TextEdit(source, one.Begin, one.End, Utf8(one.Plain->Plain)));
    actions.push_back(QuickFix(source, "Write every typographic character of the document in its plain form",
                               std::move(edits)));
}

}  // namespace

json SourceDefinition(const TOpenSource& source, const json& params) {
    int link = source.Outline.LinkAt(Cursor(source, params));
    // Null is the protocol's answer for no definition: the cursor is on no link, or the link's
    // page does not exist.
    if (link < 0 || source.Outline.Links[link].Page < 0) return nullptr;
    return Location(source, source.Outline.Pages[source.Outline.Links[link].Page].Header);
}

json SourceReferences(const TOpenSource& source, const json& params) {
    TNamedPage named;
    // Null means there is no page name at the cursor; a page that no link names gives an empty
    // array instead.
    if (!PageNamedAt(source.Outline, Cursor(source, params), named)) return nullptr;
    json locations = json::array();
    bool declaration = params.contains("context") && params["context"].value("includeDeclaration", false);
    // The header is listed only when the client asks for the declaration and the name has a page.
    if (declaration && named.Page >= 0)
        locations.push_back(Location(source, source.Outline.Pages[named.Page].Header));
    for (int link : ReferringLinks(source.Outline, named))
        locations.push_back(Location(source, NamingSpan(source.Outline.Links[link])));
    return locations;
}

// Finds the same places as SourceReferences, but the header is marked whether or not a declaration
// was asked for, and as written where the links are marked as read.
json SourceHighlights(const TOpenSource& source, const json& params) {
    TNamedPage named;
    if (!PageNamedAt(source.Outline, Cursor(source, params), named)) return nullptr;
    json highlights = json::array();
    if (named.Page >= 0)
        highlights.push_back(Highlight(source, source.Outline.Pages[named.Page].Header, HighlightWrite));
    for (int link : ReferringLinks(source.Outline, named))
        highlights.push_back(Highlight(source, NamingSpan(source.Outline.Links[link]), HighlightRead));
    return highlights;
}

json SourceHover(const TOpenSource& source, const json& params) {
    std::size_t cursor = Cursor(source, params);
    const TSourceOutline& outline = source.Outline;
    auto hover = [&](const std::string& text, const TSourceSpan& span) -> json {
        return {{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", Range(source, span)}};
    };
    // Asked before the links, so where a colour code and a link hold the same place, the colour is
    // shown.
    if (int code = outline.ColorAt(cursor); code >= 0) {
        const TOutlineColor& color = outline.Colors[code];
        TColorCodeRule rule = ColorCodeRule(color.Code);
        std::string text = "Colour code: " + ColorCodeText(color.Code);
        if (SetsTextColor(rule)) text += " (" + HexColor(DosPalette[rule.Index]) + ")";
        return hover(text, color.Span);
    }
    if (int link = outline.LinkAt(cursor); link >= 0) {
        const TOutlineLink& at = outline.Links[link];
        // The hover covers the whole link, with its closing brace if there is one. For a link left
        // open at the end of the text, substr gives an empty string there and nothing is added.
        std::uint32_t end = at.Typed.End + (source.Document.Text().substr(at.Typed.End, 1) == "}" ? 1 : 0);
        return hover(HoverOnLink(source, at), {at.Label.Line, at.Open, end});
    }
    return nullptr;
}

json SourceCompletion(const TOpenSource& source, const json& params) {
    std::size_t cursor = Cursor(source, params);
    int link = source.Outline.LinkAt(cursor);
    // The cursor must be beyond the label as well as in the typed part; while it is still in the
    // label no page names are offered.
    if (link >= 0 && source.Outline.Links[link].Typed.Holds(cursor) &&
        cursor > source.Outline.Links[link].Label.End)
        return PageCompletions(source, source.Outline.Links[link], cursor);
    std::string_view text = source.Document.Text();
    std::uint32_t line = source.Outline.LineAt(cursor);
    // Colour codes are offered only right after "^", and only in a page's rows: not before the
    // first page and not in a header line.
    if (cursor > 0 && text[cursor - 1] == '^' && source.Outline.PageAt(line) >= 0 &&
        !IsHeader(source.Outline.LineText(text, line)))
        return ColorCompletions(source, cursor);
    return nullptr;
}

void AppendSourceColors(const TOpenSource& source, const json&, std::string& result) {
    // Made once, at the first call, because a document can hold far more colour codes than the
    // palette has colours; each code then only appends a ready text.
    static const std::array<std::string, std::size(DosPalette)> paletteJson = [] {
        std::array<std::string, std::size(DosPalette)> texts;
        for (std::size_t index = 0; index < texts.size(); ++index)
            texts[index] = ColorJson(DosPalette[index]).dump();
        return texts;
    }();
    TJsonList colors(result);
    for (const TOutlineColor& color : source.Outline.Colors) {
        TColorCodeRule rule = ColorCodeRule(color.Code);
        // A code that keeps the text colour has no colour to show in the editor.
        if (!SetsTextColor(rule)) continue;
        colors.Next();
        result += "{\"range\":";
        source.Document.AppendRangeJson(result, {color.Span.Begin, color.Span.End});
        result += ",\"color\":";
        result += paletteJson[rule.Index];
        result += '}';
    }
    colors.Close();
}

// The nearest colour a code chooses, on the background the code there has.
json SourceColorPresentations(const TOpenSource& source, const json& params) {
    // at() raises when a member is missing, and the session answers that as invalid params.
    const json& color = params.at("color");
    auto channel = [&](const char* name) { return color.at(name).get<double>() * 255.0; };
    TByteRange range = source.Document.Range(params.at("range"));
    // Indexes 1 to 14 are the colours the codes "A" to "N" and "a" to "n" choose, as in
    // ColorCompletions.
    int best = 1;
    double bestDistance = 1e300;
    for (int index = 1; index <= 14; ++index) {
        TRgb pixel = PixelOf(DosPalette[index]);
        double r = channel("red") - (pixel >> 16 & 0xFF), g = channel("green") - (pixel >> 8 & 0xFF),
               b = channel("blue") - (pixel & 0xFF);
        // The squared distance is enough to compare by: red at 255, 0, 0 against a pixel 0xFF5555
        // gives 0 + 7225 + 7225 = 14450. On a tie the lower index stays.
        double distance = r * r + g * g + b * b;
        if (distance < bestDistance) best = index, bestDistance = distance;
    }
    char mark = '^';
    bool altBack = false;
    // An existing code keeps its own mark and background, so only its colour changes; without one
    // the answer is "^" and a code on black.
    if (int code = source.Outline.ColorAt(range.Begin); code >= 0) {
        mark = source.Document.Text()[source.Outline.Colors[code].Span.Begin];
        altBack = ColorCodeRule(source.Outline.Colors[code].Code).OnAltBack;
    }
    // Index 3 becomes "C" on black and "c" on the alternative background. The braces make a string
    // of these two characters, not a count and a character.
    std::string label{mark, static_cast<char>((altBack ? 'a' : 'A') + best - 1)};
    return json::array({{{"label", label}, {"textEdit", TextEdit(source, range.Begin, range.End, label)}}});
}

void AppendSourceSymbols(const TOpenSource& source, const json&, std::string& result) {
    const TSourceOutline& outline = source.Outline;
    TJsonList symbols(result);
    for (const TOutlinePage& page : outline.Pages) {
        std::string_view last = outline.LineText(source.Document.Text(), page.LastLine);
        // LineText gives a view into the document's text, so the difference of the two pointers is
        // the line's offset, and adding its size gives the line's end.
        std::size_t end = static_cast<std::size_t>(last.data() - source.Document.Text().data()) + last.size();
        symbols.Next();
        result += "{\"name\":";
        AppendJsonString(result, SymbolName(page));
        result += ",\"detail\":";
        AppendJsonString(result, page.Title);
        result += ",\"kind\":";
        AppendJsonNumber(result, SymbolKindClass);
        result += ",\"selectionRange\":";
        source.Document.AppendRangeJson(result, {page.WrittenName.Begin, page.WrittenName.End});
        result += ",\"range\":";
        // From the header to the end of the page's last line, so that it encloses selectionRange,
        // as the protocol demands.
        source.Document.AppendRangeJson(result, {page.Header.Begin, end});
        result += '}';
    }
    symbols.Close();
}

json SourceWorkspaceSymbols(std::span<const TOpenSource> sources, const json& params) {
    std::string query;
    // Converted because HoldsInOrder compares with names in code page 852. A missing query is
    // empty and matches every page.
    CodePageName(params.value("query", ""), query);
    json symbols = json::array();
    for (const TOpenSource& source : sources)
        for (const TOutlinePage& page : source.Outline.Pages)
            if (HoldsInOrder(page.Name, query)) {
                // The limit counts over all the sources together, so the pages of later documents
                // may be left out.
                if (symbols.size() == MostSymbols) return symbols;
                json symbol = Object();
                symbol["name"] = SymbolName(page);
                symbol["kind"] = SymbolKindClass;
                symbol["location"] = Location(source, page.Header);
                symbols.push_back(std::move(symbol));
            }
    return symbols;
}

// Lines only: the editor's lines of the page's first and last line.
void AppendSourceFoldingRanges(const TOpenSource& source, const json&, std::string& result) {
    TJsonList ranges(result);
    for (const TOutlinePage& page : source.Outline.Pages) {
        // The editor may see more lines than the outline does, since a lone CR ends a line only
        // for it, so both ends are converted from byte offsets and not taken as line numbers.
        std::size_t first = source.Document.Position(page.Header.Begin).Line;
        std::size_t last = source.Document.Position(source.Outline.LineStarts[page.LastLine]).Line;
        // A page with nothing below its header has nothing to fold.
        if (last <= first) continue;
        ranges.Next();
        result += "{\"startLine\":";
        AppendJsonNumber(result, first);
        result += ",\"endLine\":";
        AppendJsonNumber(result, last);
        result += ",\"kind\":\"region\"}";
    }
    ranges.Close();
}

void AppendSourceSemanticTokens(const TOpenSource& source, const json&, std::string& result) {
    result += "{\"data\":";
    TJsonList data(result);
    TTokenPlace last{0, 0, 0};
    // The type is sent as its enum value, which the protocol reads as an index into the legend the
    // server announced, so the two must keep the same order.
    for (const TOutlineToken& token : source.Outline.Tokens)
        AddToken(data, last, source.Document, token.Span, static_cast<int>(token.Type));
    data.Close();
    result += '}';
}

json SourcePrepareRename(const TOpenSource& source, const json& params) {
    TRenamed renamed = RenamedAt(source, params);
    std::string_view text = source.Document.Text();
    // The placeholder is the name as the document writes it, in UTF-8, not the code page form used
    // for comparing.
    return {{"range", Range(source, renamed.Span)},
            {"placeholder", text.substr(renamed.Span.Begin, renamed.Span.End - renamed.Span.Begin)}};
}

// Gives the reason why the rename cannot be done, or an empty string. page is -1 for a name
// without a page, and then any existing page with the new name refuses it.
std::string RenameRefusal(const TSourceOutline& outline, int page, std::string_view oldName,
                          std::string_view newName) {
    std::string name;
    bool exact = CodePageName(newName, name);
    if (std::string refusal = NameRefusal(newName, name, exact); !refusal.empty()) return refusal;
    TPageName kept(name);
    // The name may differ as typed and still be the same once converted. Returning here also lets
    // a later page of a shared name keep it, where the next test would find the earlier page and
    // call the name taken.
    if (kept == oldName) return {};
    std::string shown = "\"" + SourceForm(kept) + "\"";
    if (int other = outline.PageNamed(kept); other >= 0 && other != page)
        return "the name is taken: page " + shown + " is at " + LineName(outline.Pages[other].Header.Line);
    // A link to "B" while no page "B" exists would start to open page "A" once that is renamed to
    // "B", so such a name is refused.
    std::span<const int> naming = outline.LinksNaming(kept);
    if (!naming.empty())
        return "the link at " + LineName(outline.Links[naming.front()].Label.Line) + " names " + shown +
               " and would open this page";
    return {};
}

json SourceRename(const TOpenSource& source, const json& params) {
    TRenamed renamed = RenamedAt(source, params);
    const TSourceOutline& outline = source.Outline;
    std::string newName = params.value("newName", "");
    std::string refusal = RenameRefusal(outline, renamed.Named.Page, renamed.Named.Name, newName);
    // Raised before any edit is made, so the client gets either the whole rename or none of it.
    if (!refusal.empty()) throw TLspError(TLspErrorCode::RequestFailed, refusal);
    json edits = json::array();
    if (renamed.Named.Page >= 0) {
        const TSourceSpan& header = outline.Pages[renamed.Named.Page].WrittenName;
        edits.push_back(TextEdit(source, header.Begin, header.End, newName));
    }
    // For a later page that shares its name only the header changes: the links go on opening the
    // earlier page and must keep the old name.
    if (OpenedByLinks(outline, renamed.Named))
        for (int link : outline.LinksNaming(renamed.Named.Name))
            edits.push_back(
                TextEdit(source, outline.Links[link].Target.Begin, outline.Links[link].Target.End, newName));
    return WorkspaceEdit(source, std::move(edits));
}

json SourceCodeActions(const TOpenSource& source, const json& params) {
    TByteRange range = source.Document.Range(params.at("range"));
    const TSourceOutline& outline = source.Outline;
    json actions = json::array();
    for (std::uint32_t line = outline.LineAt(range.Begin); line <= outline.LineAt(range.End); ++line) {
        // The binary search relies on the links being sorted by the line of their label; first is
        // then the first link of this line, or of a later one when the line has none.
        auto first =
            std::lower_bound(outline.Links.begin(), outline.Links.end(), line,
                             [](const TOutlineLink& link, std::uint32_t l) { return link.Label.Line < l; });
        // Both comparisons include equality, so a link that only touches the range counts, as with
        // a bare cursor right behind it.
        for (auto link = first; link != outline.Links.end() && link->Label.Line == line; ++link)
            if (link->Typed.End >= range.Begin && link->Open <= range.End)
                AddCreatePage(source, *link, actions);
    }
    // Widened by the diagnostics the client sends along, which may reach beyond its selection.
    // Only the plain forms use the wider range; the pages to create were chosen by the request's
    // own.
    std::size_t begin = range.Begin, end = range.End;
    if (params.contains("context") && params["context"].contains("diagnostics"))
        for (const json& diagnostic : params["context"]["diagnostics"]) {
            TByteRange at = source.Document.Range(diagnostic.at("range"));
            begin = std::min(begin, at.Begin);
            end = std::max(end, at.End);
        }
    AddPlainForms(source, begin, end, actions);
    return actions;
}
