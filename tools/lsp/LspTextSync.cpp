/*
 * Turns the client's open, change and close notifications into calls on the session and its
 * documents, raising InvalidParams when a member it reads is missing or of the wrong type.
 */
#include "tools/lsp/LspTextSync.h"

#include "tools/lsp/LspError.h"
#include "tools/lsp/LspSession.h"

namespace {

// TextDocumentSyncKind.Incremental: a change names the range it replaces.
constexpr int IncrementalSync = 2;

// The result refers into object, so it lasts only as long as the params do.
const nlohmann::json& Member(const nlohmann::json& object, const char* key, nlohmann::json::value_t type) {
    if (!object.is_object() || !object.contains(key) || object[key].type() != type)
        throw TLspError(TLspErrorCode::InvalidParams, std::string("no valid \"") + key + "\"");
    return object[key];
}

std::int64_t VersionOf(const nlohmann::json& textDocument) {
    if (!textDocument.contains("version") || !textDocument["version"].is_number_integer())
        throw TLspError(TLspErrorCode::InvalidParams, "no valid \"version\"");
    return textDocument["version"].get<std::int64_t>();
}

}  // namespace

// The text is moved out of the message, which the session owns and drops after this: a large document is
// held once.
nlohmann::json DidOpen(TLspSession& session, const nlohmann::json& params) {
    const nlohmann::json& textDocument = Member(params, "textDocument", nlohmann::json::value_t::object);
    const std::string& uri =
        Member(textDocument, "uri", nlohmann::json::value_t::string).get_ref<const std::string&>();
    // Casting the const away is allowed because the object itself is not const:
    // TLspSession::handle holds the params in a plain local variable.
    auto& text = const_cast<std::string&>(
        Member(textDocument, "text", nlohmann::json::value_t::string).get_ref<const std::string&>());
    session.Open(uri, VersionOf(textDocument), std::move(text));
    return nullptr;
}

nlohmann::json DidChange(TLspSession& session, const nlohmann::json& params) {
    const nlohmann::json& textDocument = Member(params, "textDocument", nlohmann::json::value_t::object);
    TLspDocument& document = session.Document(textDocument);
    // Applied in the array's order, since by the protocol each range counts in the text the change
    // before it left.
    for (const nlohmann::json& change : Member(params, "contentChanges", nlohmann::json::value_t::array))
        document.ApplyChange(change);
    document.SetVersion(VersionOf(textDocument));
    session.Changed(document.Uri());
    return nullptr;
}

nlohmann::json DidClose(TLspSession& session, const nlohmann::json& params) {
    // Document raises when the URI is not open, so closing an unknown document publishes nothing.
    session.Close(session.Document(Member(params, "textDocument", nlohmann::json::value_t::object)).Uri());
    return nullptr;
}

void TextSyncCapability(nlohmann::json& capabilities, const TLspSession&) {
    capabilities["textDocumentSync"] = {{"openClose", true}, {"change", IncrementalSync}};
}
