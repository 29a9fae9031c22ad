// The handlers of the language server's features on document sources (tools/lsp/SourceFeatures.h) and the
// capabilities that announce them, for the method table. Each finds the outline of the document its
// request names, made anew only when the document's text changed since the last request. Those of the
// answers that list the whole document write the result's JSON text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

class TLspSession;

nlohmann::json DefinitionHandler(TLspSession& session, const nlohmann::json& params);
nlohmann::json ReferencesHandler(TLspSession& session, const nlohmann::json& params);
nlohmann::json HighlightHandler(TLspSession& session, const nlohmann::json& params);
nlohmann::json HoverHandler(TLspSession& session, const nlohmann::json& params);
nlohmann::json CompletionHandler(TLspSession& session, const nlohmann::json& params);
void ColorHandler(TLspSession& session, const nlohmann::json& params, std::string& result);
nlohmann::json ColorPresentationHandler(TLspSession& session, const nlohmann::json& params);
void SymbolHandler(TLspSession& session, const nlohmann::json& params, std::string& result);
nlohmann::json WorkspaceSymbolHandler(TLspSession& session, const nlohmann::json& params);
void FoldingRangeHandler(TLspSession& session, const nlohmann::json& params, std::string& result);
void SemanticTokensHandler(TLspSession& session, const nlohmann::json& params, std::string& result);
nlohmann::json PrepareRenameHandler(TLspSession& session, const nlohmann::json& params);
nlohmann::json RenameHandler(TLspSession& session, const nlohmann::json& params);
nlohmann::json CodeActionHandler(TLspSession& session, const nlohmann::json& params);

void DefinitionCapability(nlohmann::json& capabilities, const TLspSession& session);
void ReferencesCapability(nlohmann::json& capabilities, const TLspSession& session);
void HighlightCapability(nlohmann::json& capabilities, const TLspSession& session);
void HoverCapability(nlohmann::json& capabilities, const TLspSession& session);
void CompletionCapability(nlohmann::json& capabilities, const TLspSession& session);
void ColorCapability(nlohmann::json& capabilities, const TLspSession& session);
void SymbolCapability(nlohmann::json& capabilities, const TLspSession& session);
void WorkspaceSymbolCapability(nlohmann::json& capabilities, const TLspSession& session);
void FoldingRangeCapability(nlohmann::json& capabilities, const TLspSession& session);
void SemanticTokensCapability(nlohmann::json& capabilities, const TLspSession& session);
void RenameCapability(nlohmann::json& capabilities, const TLspSession& session);
void CodeActionCapability(nlohmann::json& capabilities, const TLspSession& session);
