/*
 * Checks the answers a language server gives about one open source text, from definitions and
 * hovers to renames and code actions. A test names a place by a piece of the text: Find turns it
 * into a byte offset, PositionOf into a line and character, and Params wraps that as a request.
 * The answer is compared with ranges computed from Source by the same helpers. Repeated names are
 * picked by occurrence, counted from 0, so adding or moving one in Source shifts what the tests
 * point at.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lsp/LspError.h"
#include "tools/lsp/SourceFeatures.h"

using nlohmann::json;

namespace {

// Every place asked about has non-ASCII text before it on its line: accented letters, box drawing, a
// character outside the Basic Multilingual Plane (two UTF-16 units) and typographic quotes.
const std::string Source =
    "#START Kezdőlap\n"
    "┌─ Árvíztűrő 😀 {tükör\\SÚGÓ} és ^Bzöld {hiány\\NINCS} \\rejtett}\n"
    "🙂 {hosszú\\HOSSZÚNÉV1}\n"
    "#SÚGÓ   \n"
    "é 😀 ^cszín {vissza\\START} „idézet”\n"
    "{újra\\SÚGÓ}\n";

const std::string Uri = "file:///doc.txt";

// The protocol's position of a byte of the source, counted here apart from the server: UTF-16 units.
json PositionOf(std::size_t offset) {
    // Both counts start at 0, as the protocol's do, while the refusal texts checked further down
    // count lines from 1.
    std::size_t line = 0, character = 0;
    for (std::size_t at = 0; at < offset; ++at) {
        auto byte = static_cast<unsigned char>(Source[at]);
        if (byte == '\n') {
            ++line;
            character = 0;
        } else if ((byte & 0xC0) != 0x80) {
            // Continuation bytes add nothing, and a lead byte of 0xF0 or more starts a four-byte
            // character, which takes two UTF-16 units. So the "{" after "🙂 " stands at character
            // 3. An offset inside a character gives the same position as the start of the next
            // one.
            character += byte >= 0xF0 ? 2 : 1;
        }
    }
    return {{"line", line}, {"character", character}};
}

// The occurrence of needle, and the place skip bytes into it.
std::size_t Find(std::string_view needle, int occurrence = 0) {
    std::size_t at = Source.find(needle);
    while (occurrence-- > 0) at = Source.find(needle, at + 1);
    // A needle that is not found fails the test here but does not stop it, since EXPECT_NE is not
    // fatal.
    EXPECT_NE(at, std::string::npos) << needle;
    return at;
}
// skip counts bytes, not letters: in "SÚGÓ}" a skip of 3 stands after "SÚ", and 6 reaches the "}",
// because Ú and Ó take two bytes each.
json At(std::string_view needle, std::size_t skip = 0, int occurrence = 0) {
    return PositionOf(Find(needle, occurrence) + skip);
}
json RangeOf(std::string_view needle, int occurrence = 0) {
    std::size_t at = Find(needle, occurrence);
    return {{"start", PositionOf(at)}, {"end", PositionOf(at + needle.size())}};
}

class SourceFeatures : public ::testing::Test {
protected:
    // document and outline have to be declared before source: members are initialised in the order
    // of declaration, and source is built from these two.
    TLspDocument document{Uri, 1, Source, TPositionEncoding::Utf16};
    TSourceOutline outline{Source};
    TOpenSource source{document, outline};

    json Params(const json& position) const {
        return {{"textDocument", {{"uri", Uri}}}, {"position", position}};
    }
    json Location(const json& range) const { return {{"uri", Uri}, {"range", range}}; }
};

TEST_F(SourceFeatures, DefinitionLeadsFromLabelOrTargetToTheHeader) {
    // The expected range is the whole header line, blanks at its end included. A null answer means
    // that the place leads nowhere.
    const std::pair<json, json> cases[] = {
        {At("tükör"), Location(RangeOf("#SÚGÓ   "))},
        {At("{tükör"), Location(RangeOf("#SÚGÓ   "))},    // on the "{"
        {At("SÚGÓ}", 6), Location(RangeOf("#SÚGÓ   "))},  // at the end of the target
        {At("vissza", 3), Location(RangeOf("#START Kezdőlap"))},
        {At("hiány"), nullptr},  // no such page
        {At("Árvíz"), nullptr},  // no link
        {At("és"), nullptr},
    };
    for (const auto& [position, expected] : cases)
        EXPECT_EQ(SourceDefinition(source, Params(position)), expected) << position;
}

TEST_F(SourceFeatures, ReferencesAndHighlightsAreTheLinksThatOpenThePage) {
    // The three blanks in the needle pick out the header, as no link writes them; the skip of 1
    // puts the place inside the name.
    json fromHeader = Params(At("SÚGÓ   ", 1));
    fromHeader["context"] = {{"includeDeclaration", true}};
    EXPECT_EQ(SourceReferences(source, fromHeader),
              json::array(
                  {Location(RangeOf("#SÚGÓ   ")), Location(RangeOf("SÚGÓ")), Location(RangeOf("SÚGÓ", 2))}));
    // Without a context asking for the declaration, the header is left out and only the two links
    // are listed.
    json fromLink = Params(At("újra"));
    EXPECT_EQ(SourceReferences(source, fromLink),
              json::array({Location(RangeOf("SÚGÓ")), Location(RangeOf("SÚGÓ", 2))}));
    // A target that no page answers to still has references: the link itself.
    EXPECT_EQ(SourceReferences(source, Params(At("NINCS"))), json::array({Location(RangeOf("NINCS"))}));
    // In the protocol, kind 3 marks a write and 2 a read, so the header counts as the place that
    // defines the name and the link as a use of it.
    EXPECT_EQ(SourceHighlights(source, Params(At("vissza"))),
              json::array({{{"range", RangeOf("#START Kezdőlap")}, {"kind", 3}},
                           {{"range", RangeOf("START", 1)}, {"kind", 2}}}));
    EXPECT_EQ(SourceReferences(source, Params(At("Árvíz"))), nullptr);
}

TEST_F(SourceFeatures, HoverShowsThePageOrTheColour) {
    json link = SourceHover(source, Params(At("tükör", 1)));
    EXPECT_EQ(link["range"], RangeOf("{tükör\\SÚGÓ}"));
    // The header has no title, so the summary is the page's first line without its markup. The
    // block below shows the page's text with "?" for the emoji and both typographic quotes, which
    // the summary keeps.
    EXPECT_EQ(link["contents"]["value"],
              "Page **SÚGÓ**: é 😀 szín vissza „idézet”\n\n```text\né ? szín vissza ?idézet?\nújra\n```");
    EXPECT_EQ(SourceHover(source, Params(At("hiány")))["contents"]["value"],
              "No page **NINCS**: the link opens an empty page.");
    EXPECT_EQ(SourceHover(source, Params(At("^B", 1)))["contents"]["value"],
              "Colour code: green on black (#008000)");
    EXPECT_EQ(SourceHover(source, Params(At("^c")))["contents"]["value"],
              "Colour code: cyan on green (#008080)");
    EXPECT_EQ(SourceHover(source, Params(At("Árvíz"))), nullptr);
}

TEST_F(SourceFeatures, CompletesPageNamesInATargetAndCodesAfterTheMark) {
    auto labels = [](const json& result) {
        std::vector<std::string> names;
        for (const json& item : result["items"]) names.push_back(item["label"]);
        return names;
    };
    // The cursor stands after the "S", which both page names begin with; two letters further,
    // after "SÚ", only one is left.
    EXPECT_EQ(labels(SourceCompletion(source, Params(At("SÚGÓ}", 1)))),
              (std::vector<std::string>{"START", "SÚGÓ"}));
    json narrowed = SourceCompletion(source, Params(At("SÚGÓ}", 3)));
    ASSERT_EQ(labels(narrowed), std::vector<std::string>{"SÚGÓ"});
    EXPECT_EQ(narrowed["items"][0]["detail"], "é 😀 szín vissza „idézet”");
    // The edit replaces the whole target, including the letters after the cursor, so accepting a
    // name leaves no remainder of the old one.
    EXPECT_EQ(narrowed["items"][0]["textEdit"]["range"], RangeOf("SÚGÓ"));
    EXPECT_EQ(SourceCompletion(source, Params(At("tükör", 1))), nullptr);  // in a label

    // A target still being typed ends before the text after it.
    const std::string typing = "#START\n{x\\ST és {y\\START}\n";
    TLspDocument open{Uri, 2, typing, TPositionEncoding::Utf16};
    TSourceOutline typingOutline{typing};
    json edit = SourceCompletion({open, typingOutline},
                                 Params({{"line", 1}, {"character", 4}}))["items"][0]["textEdit"];
    EXPECT_EQ(edit["range"],
              json::parse(R"({"start":{"line":1,"character":3},"end":{"line":1,"character":5}})"));

    json codes = SourceCompletion(source, Params(At("^B", 1)));
    ASSERT_EQ(codes["items"].size(), 28u);
    EXPECT_EQ(codes["items"][0]["label"], "A");
    EXPECT_EQ(codes["items"][0]["kind"], 16);
    EXPECT_EQ(codes["items"][0]["documentation"], "#000080");
    // "A", blue, opens the list, and the same blue on the green background comes fourteen places
    // later.
    EXPECT_EQ(codes["items"][14]["detail"], "blue on green");
    EXPECT_EQ(codes["items"][0]["textEdit"]["range"], RangeOf("B"));  // the code written is replaced
}

TEST_F(SourceFeatures, ColoursAndTheirCodes) {
    json colors = SourceColors(source, {});
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0]["range"], RangeOf("^B"));
    EXPECT_EQ(colors[0]["color"],
              (json{{"red", 0.0}, {"green", 128 / 255.0}, {"blue", 0.0}, {"alpha", 1.0}}));
    EXPECT_EQ(colors[1]["range"], RangeOf("^c"));
    // The range sent tells which code is being recoloured, and that code's background is kept: the
    // answer to "^B" is a capital, the one to "^c" a small letter. The colour need not match
    // exactly: 0.55 of 255 is about 140, close enough to the 128 of blue.
    auto presented = [&](std::string_view code, double red, double green, double blue) {
        json params = {{"color", {{"red", red}, {"green", green}, {"blue", blue}, {"alpha", 1.0}}},
                       {"range", RangeOf(code)}};
        return SourceColorPresentations(source, params)[0]["label"].get<std::string>();
    };
    EXPECT_EQ(presented("^B", 0.9, 0.1, 0.1), "^L");   // light red
    EXPECT_EQ(presented("^c", 0.0, 0.0, 0.55), "^a");  // blue, on the background the code had
}

TEST_F(SourceFeatures, PagesAsSymbolsFoldsAndTokens) {
    json symbols = SourceSymbols(source, {});
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[1]["name"], "SÚGÓ");
    EXPECT_EQ(symbols[1]["detail"], "é 😀 szín vissza „idézet”");
    EXPECT_EQ(symbols[1]["selectionRange"], RangeOf("SÚGÓ", 1));
    // A page's range ends after the last character of its last line, before the line feed and the
    // next header.
    EXPECT_EQ(symbols[0]["range"]["end"],
              At("🙂 {hosszú\\HOSSZÚNÉV1}", std::string("🙂 {hosszú\\HOSSZÚNÉV1}").size()));

    TOpenSource sources[] = {source};
    // The query's letters need only occur in order, in either case: "sg" fits SÚGÓ, while START
    // has no G.
    json found = SourceWorkspaceSymbols(sources, {{"query", "sg"}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["location"], Location(RangeOf("#SÚGÓ   ")));

    EXPECT_EQ(
        SourceFoldingRanges(source, {}),
        json::parse(
            R"([{"startLine":0,"endLine":2,"kind":"region"},{"startLine":3,"endLine":5,"kind":"region"}])"));

    // Each token as its text and type, decoded from the deltas.
    json data = SourceSemanticTokens(source, {})["data"];
    std::vector<std::string> tokens;
    std::size_t line = 0, character = 0;
    // Five numbers make a token: lines since the previous token, characters, length, type and
    // modifiers.
    for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
        line += data[i].get<std::size_t>();
        // The character is relative to the previous token only on the same line; on a new line it
        // counts from the line's start.
        character = (data[i] == 0 ? character : 0) + data[i + 1].get<std::size_t>();
        json start = {{"line", line}, {"character", character}};
        json end = {{"line", line}, {"character", character + data[i + 2].get<std::size_t>()}};
        std::string text;
        // PositionOf gives a continuation byte the position of the next character, so both
        // searches pass over such bytes; otherwise the text could be cut inside a letter.
        for (std::size_t at = 0; at < Source.size(); ++at)
            if (PositionOf(at) == start && (static_cast<unsigned char>(Source[at]) & 0xC0) != 0x80) {
                std::size_t stop = at;
                while (PositionOf(stop) != end || (static_cast<unsigned char>(Source[stop]) & 0xC0) == 0x80)
                    ++stop;
                text = Source.substr(at, stop - at);
                break;
            }
        tokens.push_back(text + ":" + SemanticTokenTypes[data[i + 3].get<int>()]);
    }
    // A link gives two tokens, the label with its "{" and the target with its "\" and "}". A
    // header's token stops at the name, so "Kezdőlap" has none.
    EXPECT_EQ(tokens,
              (std::vector<std::string>{"#START:class", "{tükör:string", "\\SÚGÓ}:type", "^B:keyword",
                                        "{hiány:string", "\\NINCS}:type", "\\rejtett}:comment",
                                        "{hosszú:string", "\\HOSSZÚNÉV1}:type", "#SÚGÓ:class", "^c:keyword",
                                        "{vissza:string", "\\START}:type", "{újra:string", "\\SÚGÓ}:type"}));
}

// With UTF-8 agreed, the same places count bytes.
TEST_F(SourceFeatures, PlacesCountBytesWhenUtf8IsAgreed) {
    // Only the document carries the encoding; the outline is the one the UTF-16 tests use.
    TLspDocument utf8{Uri, 1, Source, TPositionEncoding::Utf8};
    std::size_t lineStart = Find("┌");
    json definition =
        SourceDefinition({utf8, outline}, Params({{"line", 1}, {"character", Find("tükör") - lineStart}}));
    EXPECT_EQ(definition["range"]["end"], (json{{"line", 3}, {"character", std::string("#SÚGÓ   ").size()}}));
    json data = SourceSemanticTokens({utf8, outline}, {})["data"];
    // The second token is the label "{tükör". In bytes it starts at 26 and is 8 long, where UTF-16
    // would give 16 and 6.
    std::vector<std::size_t> label(data.begin() + 5, data.begin() + 10);
    EXPECT_EQ(label,
              (std::vector<std::size_t>{1, Find("{tükör") - lineStart, std::string("{tükör").size(), 1, 0}));
}

TEST_F(SourceFeatures, RenameChangesTheHeaderAndEveryLinkThatOpensThePage) {
    json prepared = SourcePrepareRename(source, Params(At("SÚGÓ   ", 1)));
    EXPECT_EQ(prepared, (json{{"range", RangeOf("SÚGÓ", 1)}, {"placeholder", "SÚGÓ"}}));
    EXPECT_EQ(SourcePrepareRename(source, Params(At("SÚGÓ}", 1, 1)))["range"], RangeOf("SÚGÓ", 2));
    EXPECT_THROW(SourcePrepareRename(source, Params(At("tükör", 1))), TLspError);  // a label names no page

    json params = Params(At("SÚGÓ}", 1));
    // The new name has exactly 8 characters, the length at which names are compared, so it is used
    // whole.
    params["newName"] = "SEGÍTSÉG";
    auto edit = [](const json& range) { return json{{"range", range}, {"newText", "SEGÍTSÉG"}}; };
    EXPECT_EQ(SourceRename(source, params),
              (json{{"changes",
                     {{Uri, {edit(RangeOf("SÚGÓ", 1)), edit(RangeOf("SÚGÓ")), edit(RangeOf("SÚGÓ", 2))}}}}}));
}

TEST_F(SourceFeatures, RenameRefusesANameThatWouldChangeWhatALinkOpens) {
    // An empty refusal means the name is accepted, as with the page's own present name.
    // "HOSSZÚNÉV2" is refused because its first 8 characters equal those of the link to
    // "HOSSZÚNÉV1", which opens no page now.
    const std::pair<std::string, std::string> cases[] = {
        {"", "a page name cannot be empty"},
        {"A B", "a page name cannot hold a blank: the header's name ends at the first one"},
        {"a^b", "a page name cannot hold \"^\": in a link's target it is markup"},
        {"x}", "a page name cannot hold \"}\": in a link's target it is markup"},
        {"a\\b", "a page name cannot hold \"\\\": in a link's target it is markup"},
        {"😀", "\"😀\" holds a character code page 852 lacks"},
        {"START", "the name is taken: page \"START\" is at line 1"},
        {"STARTOLDAL", ""},  // its first 8 characters are no page's name
        {"NINCS", "the link at line 2 names \"NINCS\" and would open this page"},
        {"HOSSZÚNÉV2", "the link at line 3 names \"HOSSZÚNÉ\" and would open this page"},
        {"SÚGÓ", ""},
        {"SEGÍTSÉG", ""},
    };
    // The outline takes names as code page 852 bytes, where \xE9 is Ú and \xE0 is Ó. Pages are
    // numbered from 0, so the second is 1.
    int page = outline.PageNamed("S\xE9G\xE0");
    ASSERT_EQ(page, 1);
    for (const auto& [name, refusal] : cases)
        EXPECT_EQ(RenameRefusal(outline, page, "S\xE9G\xE0", name), refusal) << name;
    json params = Params(At("SÚGÓ   ", 1));
    params["newName"] = "START";
    // The error is caught by hand because its code is checked too, which EXPECT_THROW would not
    // do.
    try {
        SourceRename(source, params);
        ADD_FAILURE() << "renamed to a name taken";
    } catch (const TLspError& error) {
        EXPECT_EQ(error.Code, TLspErrorCode::RequestFailed);
    }
}

TEST_F(SourceFeatures, CodeActionsCreateAPageAndWritePlainForms) {
    auto titles = [](const json& actions) {
        std::vector<std::string> names;
        for (const json& action : actions) names.push_back(action["title"]);
        return names;
    };
    json create = SourceCodeActions(source, {{"textDocument", {{"uri", Uri}}}, {"range", RangeOf("NINCS")}});
    ASSERT_EQ(titles(create), std::vector<std::string>{"Create page \"NINCS\" at the end"});
    json end = PositionOf(Source.size());
    EXPECT_EQ(create[0]["edit"]["changes"][Uri],
              json::array({{{"range", {{"start", end}, {"end", end}}}, {"newText", "#NINCS\n"}}}));

    json diagnostic = {{"range", RangeOf("„")}, {"message", "U+201E '„' has no code page 852 form"}};
    json plain = SourceCodeActions(source, {{"textDocument", {{"uri", Uri}}},
                                            {"range", {{"start", At("„")}, {"end", At("„")}}},
                                            {"context", {{"diagnostics", {diagnostic}}}}});
    ASSERT_EQ(titles(plain), (std::vector<std::string>{
                                 "Write U+201E '„' as \"\"\"",
                                 "Write every typographic character of the document in its plain form"}));
    EXPECT_EQ(plain[0]["edit"]["changes"][Uri], json::array({{{"range", RangeOf("„")}, {"newText", "\""}}}));
    // The two edits are for the opening and the closing quote; the emoji get none.
    EXPECT_EQ(plain[1]["edit"]["changes"][Uri].size(), 2u);
    EXPECT_TRUE(SourceCodeActions(source, {{"range", RangeOf("Árvíz")}}).empty());
}

}  // namespace
