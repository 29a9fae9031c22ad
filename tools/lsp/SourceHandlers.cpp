/*
 * Binds each language server request on a source to the feature that answers it, and announces
 * those features to the client. A handler takes the document from the session, gets its outline
 * from a cache shared by the whole process, and passes both to the feature as references. The
 * cache outlives each request and no lock guards it, so handlers must run one at a time.
 */
#include "tools/lsp/SourceHandlers.h"

#include <map>
#include <string>
#include <vector>

#include "tools/lsp/LspError.h"
#include "tools/lsp/LspSession.h"
#include "tools/lsp/SourceFeatures.h"

using nlohmann::json;

namespace {

// The outline of each open document and the text it was made from: when the text differs, the outline is
// read again where the two differ, which a comparison tells in a fraction of the time an outline takes.
// Outlines of documents closed since are dropped.
struct TOutlined {
    // Always the text Outline was last brought up to, since the update reads it as the old side of
    // the comparison.
    std::string Text;
    TSourceOutline Outline;
};

std::map<std::string, TOutlined>& Outlines() {
    static std::map<std::string, TOutlined> outlines;
    return outlines;
}

// The reference points into the map, so it stays valid until a call made after the document has
// closed drops the entry. A document closed and opened again starts from an empty text and a new
// outline.
const TSourceOutline& OutlineOf(TLspSession& session, const TLspDocument& document) {
    std::map<std::string, TOutlined>& outlines = Outlines();
    std::erase_if(outlines, [&](const auto& entry) { return session.FindDocument(entry.first) == nullptr; });
    TOutlined& outlined = outlines[document.Uri()];
    // A new entry's text is empty and so equals that of an empty document; the check of LineStarts
    // makes the outline in that case too.
    if (outlined.Text != document.Text() || outlined.Outline.LineStarts.empty()) {
        // This must come before the text is stored, or both arguments would be equal and the
        // change lost.
        outlined.Outline.Update(outlined.Text, document.Text());
        outlined.Text = document.Text();
    }
    return outlined.Outline;
}

TOpenSource Named(TLspSession& session, const json& params) {
    // The params are const, and operator[] on a const json must not be given a missing key, so the
    // check comes first.
    if (!params.is_object() || !params.contains("textDocument"))
        throw TLspError(TLspErrorCode::InvalidParams, "the request names no \"textDocument\"");
    const TLspDocument& document = session.Document(params["textDocument"]);
    return {document, OutlineOf(session, document)};
}

template <json (*Feature)(const TOpenSource&, const json&)>
json Serve(TLspSession& session, const json& params) {
    return Feature(Named(session, params), params);
}

// The feature appends to result, so whatever the caller has already written there stays in front.
template <void (*Feature)(const TOpenSource&, const json&, std::string&)>
void ServeText(TLspSession& session, const json& params, std::string& result) {
    Feature(Named(session, params), params, result);
}

}  // namespace

json DefinitionHandler(TLspSession& session, const json& params) {
    return Serve<SourceDefinition>(session, params);
}
json ReferencesHandler(TLspSession& session, const json& params) {
    return Serve<SourceReferences>(session, params);
}
json HighlightHandler(TLspSession& session, const json& params) {
    return Serve<SourceHighlights>(session, params);
}
json HoverHandler(TLspSession& session, const json& params) {
    return Serve<SourceHover>(session, params);
}
json CompletionHandler(TLspSession& session, const json& params) {
    return Serve<SourceCompletion>(session, params);
}
void ColorHandler(TLspSession& session, const json& params, std::string& result) {
    ServeText<AppendSourceColors>(session, params, result);
}
json ColorPresentationHandler(TLspSession& session, const json& params) {
    return Serve<SourceColorPresentations>(session, params);
}
void SymbolHandler(TLspSession& session, const json& params, std::string& result) {
    ServeText<AppendSourceSymbols>(session, params, result);
}
void FoldingRangeHandler(TLspSession& session, const json& params, std::string& result) {
    ServeText<AppendSourceFoldingRanges>(session, params, result);
}
void SemanticTokensHandler(TLspSession& session, const json& params, std::string& result) {
    ServeText<AppendSourceSemanticTokens>(session, params, result);
}
json PrepareRenameHandler(TLspSession& session, const json& params) {
    return Serve<SourcePrepareRename>(session, params);
}
json RenameHandler(TLspSession& session, const json& params) {
    return Serve<SourceRename>(session, params);
}
json CodeActionHandler(TLspSession& session, const json& params) {
    return Serve<SourceCodeActions>(session, params);
}

// The params name no document here, so Named is not used, and with nothing open the feature gets
// an empty list.
json WorkspaceSymbolHandler(TLspSession& session, const json& params) {
    std::vector<TOpenSource> sources;
    // Each pass may add an entry to the cache or drop closed ones, yet the outlines gathered
    // earlier stay valid: a std::map does not move its other entries, and those of open documents
    // are not dropped.
    for (const auto& [uri, document] : session.Documents())
        sources.push_back({document, OutlineOf(session, document)});
    return SourceWorkspaceSymbols(sources, params);
}

void DefinitionCapability(json& capabilities, const TLspSession&) {
    capabilities["definitionProvider"] = true;
}
void ReferencesCapability(json& capabilities, const TLspSession&) {
    capabilities["referencesProvider"] = true;
}
void HighlightCapability(json& capabilities, const TLspSession&) {
    capabilities["documentHighlightProvider"] = true;
}
void HoverCapability(json& capabilities, const TLspSession&) {
    capabilities["hoverProvider"] = true;
}
// A target is typed after a link's "\", a colour code after its "^".
void CompletionCapability(json& capabilities, const TLspSession&) {
    capabilities["completionProvider"] = {{"triggerCharacters", {"\\", "^"}}};
}
void ColorCapability(json& capabilities, const TLspSession&) {
    capabilities["colorProvider"] = true;
}
void SymbolCapability(json& capabilities, const TLspSession&) {
    capabilities["documentSymbolProvider"] = true;
}
void WorkspaceSymbolCapability(json& capabilities, const TLspSession&) {
    capabilities["workspaceSymbolProvider"] = true;
}
void FoldingRangeCapability(json& capabilities, const TLspSession&) {
    capabilities["foldingRangeProvider"] = true;
}
void SemanticTokensCapability(json& capabilities, const TLspSession&) {
    // Tokens refer to their type by its index in this legend, so 2 means "type", and the array's
    // order is part of the answer. The empty list needs json::array(), as bare braces would not
    // give an empty array.
    capabilities["semanticTokensProvider"] = {
        {"legend", {{"tokenTypes", SemanticTokenTypes}, {"tokenModifiers", json::array()}}}, {"full", true}};
}
void RenameCapability(json& capabilities, const TLspSession&) {
    // Both pairs of braces are needed: a single pair would make an array of two values, not an
    // object with one key.
    capabilities["renameProvider"] = {{"prepareProvider", true}};
}
void CodeActionCapability(json& capabilities, const TLspSession&) {
    capabilities["codeActionProvider"] = {{"codeActionKinds", {"quickfix"}}};
}
