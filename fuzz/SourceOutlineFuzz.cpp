// The outline of any bytes taken as a document source, against the reader's own reading of what import
// makes of them: where import writes a document, the outline has its pages, with the same names in the
// same order, and the links of their body lines, asking for the same pages. Every place of the outline lies
// inside the source, in order. And every feature of the language server answers at any place of it,
// refusing only with the server's own error. An edit read into the outline gives the outline of the
// edited source.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "model/Links.h"
#include "store/PageHeader.h"
#include "store/SourceText.h"
#include "store/TextReader.h"
#include "tools/lsp/LspError.h"
#include "tools/lsp/LspFraming.h"
#include "tools/lsp/SourceFeatures.h"

namespace {

struct TReading {
    std::vector<std::string> Pages;
    std::vector<std::string> Links;  // the page each link asks for, in document order
};

TReading ReadDocument(std::string_view document) {
    TReading reading;
    TTextReader reader(TInMemory{document});
    std::string line;
    std::vector<TLine> body(1);
    std::vector<Cimkek> links;
    while (!reader.Eof()) {
        reader.ReadLine(line);
        if (IsHeader(line)) {
            reading.Pages.push_back(std::string(TPageName(WrittenPageName(line))));
        } else if (!reading.Pages.empty()) {
            body[0] = TLine(line);
            ExtractLinks(body, links);
            for (const Cimkek& link : links) reading.Links.push_back(std::string(link.Target));
        }
    }
    return reading;
}

void CheckSpan(std::string_view source, const TSourceSpan& span) {
    FUZZ_CHECK(span.Begin <= span.End && span.End <= source.size());
    FUZZ_CHECK(source.substr(span.Begin, span.End - span.Begin).find('\n') == std::string_view::npos);
}

void CheckOutline(std::string_view source, const TSourceOutline& outline) {
    for (const TOutlinePage& page : outline.Pages) {
        CheckSpan(source, page.Header);
        CheckSpan(source, page.WrittenName);
        FUZZ_CHECK(source[page.Header.Begin] == HeaderMark && page.LastLine >= page.Header.Line);
    }
    for (const TOutlineLink& link : outline.Links) {
        CheckSpan(source, link.Label);
        CheckSpan(source, link.Target);
        CheckSpan(source, link.Typed);
        FUZZ_CHECK(source[link.Open] == '{' && source[link.Label.End] == '\\');
    }
    for (std::size_t i = 1; i < outline.Tokens.size(); ++i)
        FUZZ_CHECK(outline.Tokens[i - 1].Span.End <= outline.Tokens[i].Span.Begin);
}

void Ask(TOpenSource source, nlohmann::json (*feature)(const TOpenSource&, const nlohmann::json&),
         const nlohmann::json& params) {
    try {
        feature(source, params);
    } catch (const TLspError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view source(reinterpret_cast<const char*>(data), size);
    TSourceOutline outline(source);
    CheckOutline(source, outline);

    TImportedSource imported = ImportSource(source);
    if (imported.ErrorCount == 0) {
        TReading reading = ReadDocument(imported.Document);
        std::vector<std::string> pages, links;
        for (const TOutlinePage& page : outline.Pages) pages.push_back(std::string(page.Name));
        for (const TOutlineLink& link : outline.Links) links.push_back(std::string(link.Name));
        FUZZ_CHECK(pages == reading.Pages);
        FUZZ_CHECK(links == reading.Links);
    }

    // An edit the input's first bytes choose: the outline read again where the source changed is the
    // outline of the edited source.
    if (size >= 3) {
        constexpr std::string_view Inserted[] = {"", "\n", "#", "\n#X t\n", "{a\\X}", "\x1A", "\\", "é\r"};
        std::string after(source);
        std::size_t at = data[0] * size / 256, erased = std::min<std::size_t>(data[1] % 8, size - at);
        after.replace(at, erased, Inserted[data[2] % std::size(Inserted)]);
        TSourceOutline updated(source);
        updated.Update(source, after);
        TSourceOutline read(after);
        FUZZ_CHECK(updated.Pages == read.Pages && updated.Links == read.Links &&
                   updated.Colors == read.Colors);
        FUZZ_CHECK(updated.Hidden == read.Hidden && updated.Tokens == read.Tokens);
        FUZZ_CHECK(updated.LineStarts == read.LineStarts && updated.DataLines == read.DataLines);
        for (const TOutlineLink& link : read.Links) {
            std::span<const int> a = updated.LinksNaming(link.Name), b = read.LinksNaming(link.Name);
            FUZZ_CHECK(std::equal(a.begin(), a.end(), b.begin(), b.end()));
        }
    }

    // The server holds a document as its client sent it in JSON, UTF-8 with a byte that begins no
    // character read as U+FFFD: the features are asked on that text.
    std::string replaced;
    std::string_view held = ValidUtf8(source, replaced);
    TSourceOutline heldOutline(held);
    TLspDocument document("file:///fuzz", 1, std::string(held), TPositionEncoding::Utf16);
    TOpenSource open{document, heldOutline};
    for (std::size_t at = 0; at <= held.size(); at += 1 + held.size() / 16) {
        nlohmann::json position = document.PositionJson(at);
        nlohmann::json params = {
            {"position", position},
            {"newName", "N"},
            {"context", {{"includeDeclaration", true}}},
            {"range", {{"start", position}, {"end", document.PositionJson(held.size())}}},
            {"color", {{"red", 0.5}, {"green", 0.5}, {"blue", 0.5}, {"alpha", 1.0}}}};
        for (auto feature :
             {SourceDefinition, SourceReferences, SourceHighlights, SourceHover, SourceCompletion,
              SourcePrepareRename, SourceRename, SourceCodeActions, SourceColorPresentations})
            Ask(open, feature, params);
    }
    for (auto feature : {SourceColors, SourceSymbols, SourceFoldingRanges, SourceSemanticTokens})
        Ask(open, feature, {});
    return 0;
}
