// Text synchronisation: the client opens a document with its whole text, sends each edit as the whole new
// text or as ranges replaced, and closes it. Each change makes its diagnostics anew.
#pragma once

#include <nlohmann/json.hpp>

class TLspSession;

nlohmann::json DidOpen(TLspSession& session, const nlohmann::json& params);
nlohmann::json DidChange(TLspSession& session, const nlohmann::json& params);
nlohmann::json DidClose(TLspSession& session, const nlohmann::json& params);
void TextSyncCapability(nlohmann::json& capabilities, const TLspSession& session);
