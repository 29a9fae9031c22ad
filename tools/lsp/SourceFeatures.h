// What the language server answers about a document source, from its outline: where a link leads, who
// links to a page, what a link or a colour code shows, completion of page names and colour codes, the
// colours, symbols, folding and semantic tokens of the pages, renaming a page, and the quick fixes. Each
// takes the open document, its outline and the request's params, and gives the result of the request;
// a request that cannot be served raises TLspError with the reason.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "tools/lsp/LspDocument.h"
#include "tools/lsp/SourceOutline.h"

// The semantic token types, by index, and what each marks: a header a page is declared by, the
// label a reader sees of a link, the target naming the page a link opens (a reference to the page as a type
// names a class), a colour code (markup that acts on what follows), a hidden span (text the reader never
// shows, as a comment is never run).
// In the order of TOutlineToken::TType.
inline constexpr const char* SemanticTokenTypes[] = {"class", "string", "type", "keyword", "comment"};

struct TOpenSource {
    const TLspDocument& Document;
    const TSourceOutline& Outline;
};

nlohmann::json SourceDefinition(const TOpenSource& source, const nlohmann::json& params);
nlohmann::json SourceReferences(const TOpenSource& source, const nlohmann::json& params);
nlohmann::json SourceHighlights(const TOpenSource& source, const nlohmann::json& params);
nlohmann::json SourceHover(const TOpenSource& source, const nlohmann::json& params);
nlohmann::json SourceCompletion(const TOpenSource& source, const nlohmann::json& params);
nlohmann::json SourceColorPresentations(const TOpenSource& source, const nlohmann::json& params);
// The pages of every source whose name holds the query's characters in order, ignoring case.
nlohmann::json SourceWorkspaceSymbols(std::span<const TOpenSource> sources, const nlohmann::json& params);
nlohmann::json SourcePrepareRename(const TOpenSource& source, const nlohmann::json& params);
nlohmann::json SourceRename(const TOpenSource& source, const nlohmann::json& params);
nlohmann::json SourceCodeActions(const TOpenSource& source, const nlohmann::json& params);

// The answers that list the whole document, an entry for every page, colour code or token (fifty thousand
// and more in a large source), append the JSON text of the result to result: a JSON value for each entry
// would take several times as long to build and write as the text.
void AppendSourceColors(const TOpenSource& source, const nlohmann::json& params, std::string& result);
void AppendSourceSymbols(const TOpenSource& source, const nlohmann::json& params, std::string& result);
void AppendSourceFoldingRanges(const TOpenSource& source, const nlohmann::json& params, std::string& result);
void AppendSourceSemanticTokens(const TOpenSource& source, const nlohmann::json& params, std::string& result);

// Those results as JSON values, as a client reads them.
template <void (*Append)(const TOpenSource&, const nlohmann::json&, std::string&)>
nlohmann::json ResultJson(const TOpenSource& source, const nlohmann::json& params) {
    std::string result;
    Append(source, params, result);
    return nlohmann::json::parse(result);
}
inline nlohmann::json SourceColors(const TOpenSource& source, const nlohmann::json& params) {
    return ResultJson<AppendSourceColors>(source, params);
}
inline nlohmann::json SourceSymbols(const TOpenSource& source, const nlohmann::json& params) {
    return ResultJson<AppendSourceSymbols>(source, params);
}
inline nlohmann::json SourceFoldingRanges(const TOpenSource& source, const nlohmann::json& params) {
    return ResultJson<AppendSourceFoldingRanges>(source, params);
}
inline nlohmann::json SourceSemanticTokens(const TOpenSource& source, const nlohmann::json& params) {
    return ResultJson<AppendSourceSemanticTokens>(source, params);
}

// Why a page cannot be renamed so, or empty when it can: the page renamed is page (or -1 for links to a
// page that does not exist, named oldName), the new name is in UTF-8.
std::string RenameRefusal(const TSourceOutline& outline, int page, std::string_view oldName,
                          std::string_view newName);
