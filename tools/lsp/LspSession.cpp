/*
 * Serves one client in a single loop: bytes are framed into queue_, handle takes one message at a
 * time through the method table, and answers, notifications and diagnostics all leave through
 * writeBody. Handlers act back on the session through Open, Changed and Close, which keep changed_
 * up to date, and the loop turns that set into diagnostics before it handles a message that is not
 * itself a change. The flags initialized_, shutdown_ and exited_ decide which methods are accepted
 * and when the loop ends. A failed write sets exited_ too, so a lost client ends the loop the same
 * way as "exit".
 */
#include "tools/lsp/LspSession.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <ostream>

#include "tools/lsp/LspDiagnostics.h"
#include "tools/lsp/LspError.h"
#include "tools/lsp/LspMethods.h"

namespace {

constexpr std::size_t ReadSize = 1 << 16;
// Messages read ahead of the one being answered, so that a cancellation is seen before its request.
constexpr std::size_t MaxQueued = 1024;

// A null id and a fraction such as 1.5 are refused; null is the id that answers to unreadable
// requests carry.
bool IsRequestId(const nlohmann::json& id) {
    return id.is_string() || id.is_number_integer();
}

// Each level is checked before it is indexed, because operator[] on a const JSON object is
// undefined for a missing key. A client that offers nothing readable gives false, and Initialize
// then falls back to UTF-16.
bool OffersUtf8(const nlohmann::json& capabilities) {
    const nlohmann::json* encodings = nullptr;
    if (capabilities.is_object() && capabilities.contains("general") && capabilities["general"].is_object() &&
        capabilities["general"].contains("positionEncodings"))
        encodings = &capabilities["general"]["positionEncodings"];
    if (encodings == nullptr || !encodings->is_array()) return false;
    return std::any_of(encodings->begin(), encodings->end(), [](const nlohmann::json& e) {
        return e.is_string() && e.get_ref<const std::string&>() == "utf-8";
    });
}

// A change that a burst of changes may follow: the diagnostics wait for the last of them.
bool ChangesText(const nlohmann::json& message) {
    // A framing fault is queued as a discarded value, which is no object, so it counts as no
    // change and waiting diagnostics go out before it is answered.
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) return false;
    const std::string& method = message["method"].get_ref<const std::string&>();
    return method == "textDocument/didChange" || method == "textDocument/didOpen";
}

}  // namespace

TLspSession::TLspSession(int input, int output, std::ostream* log)
    : input_(input), output_(output), log_(log) {}

// Diagnostics are published once the changes that arrived are applied, before any other message is
// handled: the answer to a request comes after them, and a client that never pauses still gets them.
int TLspSession::Run() {
    while (!exited_) {
        // Blocks only when there is neither a message to handle nor a document to publish for;
        // otherwise it takes what is already there and returns.
        readMore(queue_.empty() && changed_.empty());
        // With didChange, didChange and hover in the queue, both changes are applied first, then
        // the diagnostics go out once, then hover is answered.
        if (!changed_.empty() && (queue_.empty() || !ChangesText(queue_.front().Message))) {
            publishDiagnostics();
        } else if (!queue_.empty()) {
            TReceived received = std::move(queue_.front());
            queue_.pop_front();
            handle(std::move(received));
            // An id cancelled after its answer matches nothing and would stay in the set. With the
            // queue empty, no request read so far is waiting for a cancellation, so all of them
            // can go.
            if (queue_.empty()) cancelled_.clear();
        } else if (inputEnded_) {
            // Reached only with the queue and changed_ both empty, so what arrived before the end
            // of the input is still handled.
            break;
        }
    }
    // A failed write also sets exited_, so writeFailed_ is tested on its own to keep the status
    // from being 0.
    return exited_ && shutdown_ && !writeFailed_ ? 0 : 1;
}

// Reads what the input holds (waiting for it when told to), and frames it into the queue.
void TLspSession::readMore(bool wait) {
    char buffer[ReadSize];
    // The limit is tested between reads, not between messages: with 1023 queued one more read is
    // made, and every message it completes is added.
    while (!inputEnded_ && queue_.size() < MaxQueued) {
        pollfd ready{input_, POLLIN, 0};
        int polled = ::poll(&ready, 1, wait ? -1 : 0);
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) return;
        ssize_t got = polled < 0 ? -1 : ::read(input_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // An error and the end of the input are treated alike: nothing more is read, and Run
        // finishes what is queued.
        if (got <= 0) {
            inputEnded_ = true;
            return;
        }
        framer_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        TFramed framed;
        bool any = false;
        while (framer_.Next(framed)) {
            any = true;
            if (framed.Kind == TFramed::TKind::Fault) {
                // The fault takes a place in the queue like a message, so its error is answered in
                // the order of arrival.
                queue_.push_back(
                    {nlohmann::json(nlohmann::json::value_t::discarded), std::move(framed.Body)});
                continue;
            }
            nlohmann::json message = ParseMessageBody(framed.Body);
            // framed lives on through the loop and would keep the text in memory beside the value
            // parsed from it.
            framed.Body = std::string();
            // Must come before the push, which moves the message away.
            noteCancel(message);
            queue_.push_back({std::move(message), {}});
        }
        // A whole message ends the waiting, and further rounds take only what is there. After a
        // mere part of a message there is still nothing to handle, so the next poll may block
        // again.
        if (any) wait = false;
    }
}

// The id is kept as JSON text, so the number 1 and the string "1" stay different: they are stored
// as 1 and "1" with its quotes.
void TLspSession::noteCancel(const nlohmann::json& message) {
    if (message.is_object() && message.value("method", "") == "$/cancelRequest" &&
        message.contains("params") && message["params"].is_object() && message["params"].contains("id"))
        cancelled_.insert(message["params"]["id"].dump());
}

// The checks go from the message's form to its id, the lifecycle, the cancellation and last the
// method table. The first that fails answers and returns, so later steps can rely on a string
// method and a valid id.
void TLspSession::handle(TReceived received) {
    auto started = std::chrono::steady_clock::now();
    nlohmann::json& message = received.Message;
    if (message.is_discarded()) {
        std::string fault = received.Fault.empty() ? "a message that is no JSON" : received.Fault;
        Log("parse error: " + fault);
        return answerError(nullptr, static_cast<int>(TLspErrorCode::ParseError), fault);
    }
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
        // A response to the server: it sends no requests, so there is nothing to take from one.
        if (message.is_object() && (message.contains("result") || message.contains("error"))) return;
        nlohmann::json id = message.is_object() && message.contains("id") ? message["id"] : nlohmann::json();
        return answerError(IsRequestId(id) ? id : nullptr, static_cast<int>(TLspErrorCode::InvalidRequest),
                           "not a request or a notification");
    }
    const std::string method = message["method"];
    // The presence of "id" makes a message a request, whatever its value: "id": null counts as a
    // request and is refused just below.
    bool request = message.contains("id");
    nlohmann::json id = request ? message["id"] : nlohmann::json();
    if (request && !IsRequestId(id))
        return answerError(nullptr, static_cast<int>(TLspErrorCode::InvalidRequest),
                           "an id is a number or a string");
    // A notification must not be answered, so its refusal goes to the log alone.
    auto refuse = [&](TLspErrorCode code, const std::string& text) {
        if (request)
            answerError(id, static_cast<int>(code), text);
        else
            Log("dropped " + method + ": " + text);
    };
    if (method != "exit" && !initialized_ && method != "initialize")
        return refuse(TLspErrorCode::ServerNotInitialized, "the server is not initialized");
    if (method == "initialize" && initialized_)
        return refuse(TLspErrorCode::InvalidRequest, "initialized already");
    if (shutdown_ && method != "exit")
        return refuse(TLspErrorCode::InvalidRequest, "the server was shut down");
    // erase tests and forgets the id in one step, so a later request that uses the same id again
    // is not refused.
    if (request && cancelled_.erase(id.dump()) > 0)
        return refuse(TLspErrorCode::RequestCancelled, "cancelled before it was answered");
    const TLspMethod* handler = FindLspMethod(method);
    if (handler == nullptr) return refuse(TLspErrorCode::MethodNotFound, "no method " + method);
    // The params are moved into a variable of this call, which lets DidOpen move a document's text
    // out of them. Missing params become an empty object, so handlers can look up members without
    // a null case.
    nlohmann::json params =
        message.contains("params") ? std::move(message["params"]) : nlohmann::json::object();
    try {
        if (const auto* text = std::get_if<TLspTextHandler>(&handler->Handler)) {
            if (request) {
                answerText(id, *text, params);
            } else {
                std::string dropped;
                (*text)(*this, params, dropped);
            }
        } else {
            nlohmann::json result = std::get<TLspHandler>(handler->Handler)(*this, params);
            if (request) answer(id, std::move(result));
        }
    } catch (const TLspError& error) {
        refuse(error.Code, error.what());
    } catch (const nlohmann::json::exception& error) {
        // Handlers may read members with at() or get() unchecked: a missing or mistyped one raises
        // this and is answered as invalid params. The clause must stand before std::exception, its
        // base.
        refuse(TLspErrorCode::InvalidParams, error.what());
    } catch (const std::bad_alloc&) {
        refuse(TLspErrorCode::InternalError, "out of memory");
    } catch (const std::exception& error) {
        refuse(TLspErrorCode::InternalError, error.what());
    }
    if (log_ != nullptr) {
        auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
        Log("<-- " + method + (request ? " " + id.dump() : "") + " (" + std::to_string(took.count()) +
            " ms)");
    }
}

void TLspSession::answer(const nlohmann::json& id, nlohmann::json result) {
    write({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

// The result is written into the message's text after its id, and the message is written as it is. Its
// memory is kept for the next: fresh memory for megabytes of answer costs as much as writing them.
void TLspSession::answerText(const nlohmann::json& id, TLspTextHandler handler,
                             const nlohmann::json& params) {
    textAnswer_.assign("{\"id\":");
    textAnswer_.append(id.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    textAnswer_.append(",\"jsonrpc\":\"2.0\",\"result\":");
    // If the handler raises, control leaves before anything is written, and handle answers with an
    // error instead. The half-written text is overwritten by the next assign.
    handler(*this, params, textAnswer_);
    textAnswer_ += '}';
    writeBody(textAnswer_);
}

void TLspSession::answerError(const nlohmann::json& id, int code, const std::string& message) {
    write({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void TLspSession::Notify(std::string_view method, nlohmann::json params) {
    write({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void TLspSession::Log(std::string_view text) {
    if (log_ != nullptr) *log_ << "folianta-tool lsp: " << text << std::endl;
}

void TLspSession::write(const nlohmann::json& message) {
    // The replace handler turns bytes that are not valid UTF-8 into U+FFFD; by default dump would
    // raise on them.
    writeBody(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The header and the body go out together, the body not copied: a document's diagnostics can be megabytes.
void TLspSession::writeBody(std::string_view body) {
    if (writeFailed_) return;
    std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    iovec pieces[] = {{header.data(), header.size()}, {const_cast<char*>(body.data()), body.size()}};
    // first is the first piece not yet fully sent. With a 21-byte header and a 5-byte body, a
    // write of 23 bytes passes the header, leaves 2, and moves the body on by 2 with 3 bytes to
    // go.
    for (int first = 0; first < 2;) {
        ssize_t wrote = ::writev(output_, pieces + first, 2 - first);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // The client is gone: nothing more can be said to it.
            writeFailed_ = exited_ = true;
            // A write of 0 bytes sets no errno, so EIO stands for it; WriteError would otherwise
            // report success.
            writeError_ = wrote < 0 ? errno : EIO;
            return;
        }
        auto left = static_cast<std::size_t>(wrote);
        for (; first < 2 && left >= pieces[first].iov_len; ++first) left -= pieces[first].iov_len;
        if (first < 2) {
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
}

// Open hands encoding_ to each document it makes, so it has to be settled before the first one;
// handle sees to that by refusing other methods until initialized_ is set.
void TLspSession::Initialize(const nlohmann::json& params) {
    if (params.is_object() && params.contains("capabilities")) clientCapabilities_ = params["capabilities"];
    encoding_ = OffersUtf8(clientCapabilities_) ? TPositionEncoding::Utf8 : TPositionEncoding::Utf16;
    initialized_ = true;
}

TLspDocument& TLspSession::Document(const nlohmann::json& textDocument) {
    if (!textDocument.is_object() || !textDocument.contains("uri") || !textDocument["uri"].is_string())
        throw TLspError(TLspErrorCode::InvalidParams, "no valid \"textDocument\"");
    TLspDocument* document = FindDocument(textDocument["uri"]);
    if (document == nullptr)
        throw TLspError(TLspErrorCode::InvalidParams, "no document open as " + textDocument["uri"].dump());
    return *document;
}

// The pointer stays good while other documents are opened or closed, since map entries do not
// move, but not past a Close or a new Open of the same URI.
TLspDocument* TLspSession::FindDocument(const std::string& uri) {
    auto found = documents_.find(uri);
    return found == documents_.end() ? nullptr : &found->second;
}

TLspDocument& TLspSession::Open(std::string uri, std::int64_t version, std::string text) {
    // try_emplace leaves an existing entry as it is, so without this a URI opened twice would keep
    // its old text.
    documents_.erase(uri);
    changed_.insert(uri);
    std::string key = uri;
    return documents_.try_emplace(key, std::move(uri), version, std::move(text), encoding_).first->second;
}

// A closed document's diagnostics go with it.
void TLspSession::Close(const std::string& uri) {
    // DidClose passes the Uri() of the very document erased here, so uri may refer into it; the
    // copy outlives the erase.
    std::string key = uri;
    documents_.erase(key);
    diagnostics_.erase(key);
    // publishDiagnostics looks every changed URI up with at(), which raises for a document no
    // longer open.
    changed_.erase(key);
    // The empty list makes the client clear the diagnostics it still shows.
    Notify("textDocument/publishDiagnostics", {{"uri", key}, {"diagnostics", nlohmann::json::array()}});
}

void TLspSession::publishDiagnostics() {
    for (const std::string& uri : changed_) {
        const TLspDocument& document = documents_.at(uri);
        auto started = std::chrono::steady_clock::now();
        // The entry is made at a document's first publication and kept until Close, so one
        // TLspDiagnostics serves all its versions.
        writeBody(diagnostics_[uri].Publish(document));
        if (log_ != nullptr) {
            auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
            Log("--> diagnostics of " + uri + " version " + std::to_string(document.Version()) + " (" +
                std::to_string(took.count()) + " ms)");
        }
    }
    changed_.clear();
}
