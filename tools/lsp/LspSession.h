// One client's session with the language server: the messages read from the input, the lifecycle
// (initialize, shutdown, exit), the open documents, and the diagnostics published for them. Requests are
// answered one at a time, in the order they came; what arrived while one was answered is read before the
// next, so that a cancelled request is answered as cancelled and diagnostics are made once for the last
// of a burst of changes.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "tools/lsp/LspDiagnostics.h"
#include "tools/lsp/LspDocument.h"
#include "tools/lsp/LspFraming.h"
#include "tools/lsp/LspMethods.h"

class TLspSession {
public:
    // Reads messages from input and writes to output (file descriptors); log, when given, gets a line for
    // every message and what answering it took.
    TLspSession(int input, int output, std::ostream* log);

    // Serves until "exit" or the end of the input; returns the exit status: 0 after "shutdown", else 1.
    int Run();
    // The error number of the write to the client that failed, or 0 when every write went out.
    int WriteError() const { return writeError_; }

    // For the handlers.
    TPositionEncoding Encoding() const { return encoding_; }
    const nlohmann::json& ClientCapabilities() const { return clientCapabilities_; }
    // The open document a TextDocumentIdentifier ({"uri": ...}) names; raises TLspError (InvalidParams)
    // when none is open so.
    TLspDocument& Document(const nlohmann::json& textDocument);
    TLspDocument* FindDocument(const std::string& uri);
    const std::map<std::string, TLspDocument>& Documents() const { return documents_; }
    void Log(std::string_view text);
    void Notify(std::string_view method, nlohmann::json params);

    // For the lifecycle and synchronisation handlers.
    void Initialize(const nlohmann::json& params);
    void Shutdown() { shutdown_ = true; }
    void Exit() { exited_ = true; }
    TLspDocument& Open(std::string uri, std::int64_t version, std::string text);
    void Close(const std::string& uri);
    // The document's diagnostics are made anew once the messages that arrived are handled.
    void Changed(const std::string& uri) { changed_.insert(uri); }

private:
    // What was read and not yet handled: a message, a discarded value for a body that is no JSON, or a
    // fault of the framing.
    struct TReceived {
        nlohmann::json Message;
        std::string Fault;
    };

    void readMore(bool wait);
    void handle(TReceived received);
    void answer(const nlohmann::json& id, nlohmann::json result);
    void answerText(const nlohmann::json& id, TLspTextHandler handler, const nlohmann::json& params);
    void answerError(const nlohmann::json& id, int code, const std::string& message);
    void noteCancel(const nlohmann::json& message);
    void publishDiagnostics();
    void write(const nlohmann::json& message);
    void writeBody(std::string_view body);

    int input_;
    int output_;
    std::ostream* log_;
    TLspFramer framer_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exited_ = false;
    bool inputEnded_ = false;
    bool writeFailed_ = false;
    int writeError_ = 0;
    std::deque<TReceived> queue_;
    TPositionEncoding encoding_ = TPositionEncoding::Utf16;
    nlohmann::json clientCapabilities_ = nlohmann::json::object();
    std::map<std::string, TLspDocument> documents_;
    std::map<std::string, TLspDiagnostics> diagnostics_;
    std::set<std::string> changed_;
    std::string textAnswer_;           // the last answer a TLspTextHandler wrote
    std::set<std::string> cancelled_;  // the ids (as JSON text) of requests cancelled before their answer
};
