// The table of the language server's methods: every request and notification it serves, each with its
// handler and its part of the capabilities the server announces. The capabilities are made from this
// table alone, so a client is never offered what no handler serves.
//
// A feature registers itself with one line here: {"textDocument/NAME", Handler, Capability}, where
// Handler is `nlohmann::json Handler(TLspSession&, const nlohmann::json& params)` (its result is the
// answer; a TLspError it raises is answered as that error) and Capability is
// `void Capability(nlohmann::json& capabilities, const TLspSession&)`, which sets the feature's
// provider ("hoverProvider": true, ...), or nullptr. A request whose answer lists the whole document
// may be served by a TLspTextHandler instead, which writes the result's JSON text itself. Handlers reach the
// open documents through TLspSession::Document(params["textDocument"]), and positions through TLspDocument.
#include "tools/lsp/LspMethods.h"

#include <algorithm>

#include "tools/lsp/LspError.h"
#include "tools/lsp/LspSession.h"
#include "tools/lsp/LspTextSync.h"
#include "tools/lsp/SourceHandlers.h"

namespace {

nlohmann::json Initialize(TLspSession& session, const nlohmann::json& params) {
    session.Initialize(params);
    return {{"capabilities", ServerCapabilities(session)},
            {"serverInfo", {{"name", "folianta-tool lsp"}, {"version", FOLIANTA_VERSION}}}};
}

void PositionEncodingCapability(nlohmann::json& capabilities, const TLspSession& session) {
    capabilities["positionEncoding"] = session.Encoding() == TPositionEncoding::Utf8 ? "utf-8" : "utf-16";
}

nlohmann::json Ignored(TLspSession&, const nlohmann::json&) {
    return nullptr;
}

nlohmann::json Shutdown(TLspSession& session, const nlohmann::json&) {
    session.Shutdown();
    return nullptr;
}

nlohmann::json Exit(TLspSession& session, const nlohmann::json&) {
    session.Exit();
    return nullptr;
}

// "$/cancelRequest" is taken by the session as the message arrives, before the request it cancels is
// answered.
constexpr TLspMethod Methods[] = {
    {"initialize", Initialize, PositionEncodingCapability},
    {"initialized", Ignored, nullptr},
    {"shutdown", Shutdown, nullptr},
    {"exit", Exit, nullptr},
    {"$/cancelRequest", Ignored, nullptr},
    {"textDocument/didOpen", DidOpen, TextSyncCapability},
    {"textDocument/didChange", DidChange, nullptr},
    {"textDocument/didClose", DidClose, nullptr},
    {"textDocument/definition", DefinitionHandler, DefinitionCapability},
    {"textDocument/references", ReferencesHandler, ReferencesCapability},
    {"textDocument/documentHighlight", HighlightHandler, HighlightCapability},
    {"textDocument/hover", HoverHandler, HoverCapability},
    {"textDocument/completion", CompletionHandler, CompletionCapability},
    {"textDocument/documentColor", ColorHandler, ColorCapability},
    {"textDocument/colorPresentation", ColorPresentationHandler, nullptr},
    {"textDocument/documentSymbol", SymbolHandler, SymbolCapability},
    {"workspace/symbol", WorkspaceSymbolHandler, WorkspaceSymbolCapability},
    {"textDocument/foldingRange", FoldingRangeHandler, FoldingRangeCapability},
    {"textDocument/semanticTokens/full", SemanticTokensHandler, SemanticTokensCapability},
    {"textDocument/prepareRename", PrepareRenameHandler, nullptr},
    {"textDocument/rename", RenameHandler, RenameCapability},
    {"textDocument/codeAction", CodeActionHandler, CodeActionCapability},
};

}  // namespace

std::span<const TLspMethod> LspMethods() {
    return Methods;
}

const TLspMethod* FindLspMethod(std::string_view name) {
    const auto* found = std::find_if(std::begin(Methods), std::end(Methods),
                                     [name](const TLspMethod& m) { return m.Name == name; });
    return found == std::end(Methods) ? nullptr : found;
}

nlohmann::json ServerCapabilities(const TLspSession& session) {
    nlohmann::json capabilities = nlohmann::json::object();
    for (const TLspMethod& method : Methods)
        if (method.Capability != nullptr) method.Capability(capabilities, session);
    return capabilities;
}
