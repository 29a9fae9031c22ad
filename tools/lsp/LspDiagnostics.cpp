#include "tools/lsp/LspDiagnostics.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "store/SourceEncoding.h"
#include "store/SourceText.h"
#include "tools/Checks.h"
#include "tools/lsp/LspFraming.h"
#include "tools/lsp/LspImport.h"

namespace {

// DiagnosticSeverity of each TSeverity.
constexpr int Severities[] = {1, 2, 3};
constexpr int SeverityError = 1;
constexpr int SeverityInformation = 3;

// How far a finding reaches from the character its column names.
enum class TExtent {
    Document,   // the whole document: shown at its start
    Character,  // the character
    Mark,       // a colour code: the character and its code
    Braced,     // a link or a hidden span: up to its "}", or the end of the line
    Name,       // a page's name in its header: up to the first blank
    LineEnd,    // the rest of the line: what the screen or the reader cuts
};

struct TCheckExtent {
    TCheckId Check;
    TExtent Extent;
};

constexpr TCheckExtent CheckExtents[] = {
    {TCheckId::NoStart, TExtent::Document},       {TCheckId::MissingPage, TExtent::Braced},
    {TCheckId::NoHelp, TExtent::Document},        {TCheckId::DuplicatePage, TExtent::Name},
    {TCheckId::LongPageName, TExtent::Name},      {TCheckId::Unreachable, TExtent::Name},
    {TCheckId::PastScreen, TExtent::LineEnd},     {TCheckId::LinkPastScreen, TExtent::Braced},
    {TCheckId::LongLine, TExtent::LineEnd},       {TCheckId::EmptyLabel, TExtent::Braced},
    {TCheckId::UndefinedColor, TExtent::Mark},    {TCheckId::InvisibleByCode, TExtent::Mark},
    {TCheckId::InvisibleBySpan, TExtent::Braced}, {TCheckId::LooksUtf8, TExtent::Character},
    {TCheckId::LooksLatin2, TExtent::Character},  {TCheckId::NotEncodable, TExtent::Character},
    {TCheckId::BeyondIndex, TExtent::Name},
};

constexpr bool ExtentsInIdOrder() {
    if (std::size(CheckExtents) != std::size(Checks)) return false;
    for (std::size_t i = 0; i < std::size(CheckExtents); ++i)
        if (static_cast<std::size_t>(CheckExtents[i].Check) != i) return false;
    return true;
}
static_assert(ExtentsInIdOrder(), "every check has its extent, in the order of TCheckId");

constexpr bool Continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Places in a source and the document imported from it, both line by line as import and check count lines.
class TSourcePlaces {
public:
    explicit TSourcePlaces(const TSourceImport& imported)
        : source_(imported.Source()),
          document_(imported.Document()),
          imported_(imported),
          sourceLines_(imported.SourceLines()),
          documentLines_(imported.DocumentLines()),
          bom_(source_.starts_with(Utf8ByteOrderMark) ? Utf8ByteOrderMark.size() : 0) {}

    // Where a line of the source ends (before its CR LF or LF); line from 1.
    std::size_t LineEnd(std::size_t line) const {
        std::size_t end = line < sourceLines_.size() ? sourceLines_[line] - 1 : source_.size();
        if (end > sourceLines_[line - 1] && source_[end - 1] == '\r') --end;
        return end;
    }

    // The byte of a place import names: code points of the line from 1.
    std::size_t SourceOffset(std::size_t line, std::size_t column) const {
        if (line == 0 || line > sourceLines_.size()) return source_.size();
        std::size_t at = line == 1 ? bom_ : sourceLines_[line - 1], end = LineEnd(line);
        for (std::size_t c = 1; c < column && at < end; ++c) at = NextCharacter(at);
        return at;
    }

    // The byte of a place check names: characters of the document's line from 1, as the reader reads it,
    // which drops a CR that ends no line.
    std::size_t FindingOffset(std::size_t line, std::size_t column) const {
        if (line == 0 || line > documentLines_.size()) return source_.size();
        std::string_view document = document_;
        std::size_t at = documentLines_[line - 1];
        std::size_t end = line < documentLines_.size() ? documentLines_[line] - 1 : document.size();
        if (std::memchr(document.data() + at, '\r', std::min(column, end - at)) == nullptr) {
            at = std::min(at + column - 1, end);
        } else {
            for (std::size_t kept = 0; at < end; ++at) {
                if (document[at] != '\r' && ++kept == column) break;
            }
        }
        if (at >= end) return LineEnd(line);
        std::size_t byte = at - documentLines_[line - 1];
        const std::vector<std::size_t>* composed = imported_.ComposedColumns(line);
        if (composed == nullptr) return SourceOffset(line, byte + 1);
        if (byte >= composed->size()) return LineEnd(line);
        return SourceOffset(line, (*composed)[byte]);
    }

    std::size_t NextCharacter(std::size_t at) const {
        if (at < source_.size()) ++at;
        while (at < source_.size() && Continues(source_[at])) ++at;
        return at;
    }

    // The range a finding at offset covers.
    TByteRange Extent(std::size_t at, std::size_t line, TExtent extent) const {
        std::size_t end = line == 0 || line > sourceLines_.size() ? source_.size() : LineEnd(line);
        std::string_view rest = source_.substr(at, end - at);
        switch (extent) {
            case TExtent::Document:
                return {0, 0};
            case TExtent::Character:
                return {at, std::min(NextCharacter(at), end)};
            case TExtent::Mark:
                return {at, std::min(NextCharacter(NextCharacter(at)), end)};
            case TExtent::Braced:
                return {at, rest.find('}') == std::string_view::npos ? end : at + rest.find('}') + 1};
            case TExtent::Name:
                return {at, rest.find(' ') == std::string_view::npos ? end : at + rest.find(' ')};
            case TExtent::LineEnd:
                return {at, end};
        }
        return {at, at};
    }

private:
    std::string_view source_;
    std::string_view document_;
    const TSourceImport& imported_;
    const std::vector<std::size_t>& sourceLines_;
    const std::vector<std::size_t>& documentLines_;
    std::size_t bom_;  // the byte-order mark's bytes before line 1
};

// A document can have tens of thousands of findings: their JSON is written straight into the text of the
// message, without a JSON value for each.
class TDiagnosticsWriter {
public:
    TDiagnosticsWriter(const TLspDocument& document, std::string& out)
        : document_(document), out_(out), start_(out.size()) {
        out_ += '[';
    }

    void Add(TByteRange range, int severity, std::string_view code, std::string_view message) {
        if (out_.size() > start_ + 1) out_ += ',';
        out_ += "{\"range\":";
        document_.AppendRangeJson(out_, range);
        out_ += ",\"severity\":";
        AppendJsonNumber(out_, static_cast<std::size_t>(severity));
        out_ += ",\"code\":";
        AppendJsonString(out_, code);
        out_ += ",\"source\":\"folianta\",\"message\":";
        AppendJsonString(out_, message);
        out_ += '}';
    }

    void Finish() { out_ += ']'; }

private:
    const TLspDocument& document_;
    std::string& out_;
    std::size_t start_;
};

struct TPendingFinding {
    TCheckId Check;
    std::size_t Line;
    std::size_t Column;
    std::size_t MessageEnd;  // in the batch's Messages, where the one before ends
};

struct TFindingBatch {
    std::vector<TPendingFinding> Findings;
    std::string Messages;
};

// Findings handed from the check to the thread that places them, a batch at a time.
class TFindingPipe {
public:
    void Put(const TFinding& finding) {
        AppendFindingMessage(filling_.Messages, finding);
        filling_.Findings.push_back({finding.Check, finding.Line, finding.Column, filling_.Messages.size()});
        if (filling_.Findings.size() == BatchSize) send();
    }
    void Close() {
        send();
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        ready_.notify_one();
    }
    // The next batch; false once the pipe is closed and empty.
    bool Take(TFindingBatch& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return closed_ || !batches_.empty(); });
        if (batches_.empty()) return false;
        batch = std::move(batches_.front());
        batches_.pop_front();
        return true;
    }

private:
    static constexpr std::size_t BatchSize = 2048;

    void send() {
        if (filling_.Findings.empty()) return;
        std::lock_guard<std::mutex> lock(mutex_);
        batches_.push_back(std::move(filling_));
        filling_ = {};
        ready_.notify_one();
    }

    TFindingBatch filling_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TFindingBatch> batches_;
    bool closed_ = false;
};

// A client that decodes a file which is not UTF-8 sends U+FFFD for each byte it could not read, and so does
// the server for a message that is not UTF-8.
std::string FaultMessage(std::string_view source, std::size_t at, const std::string& message) {
    if (source.substr(at).starts_with("\xEF\xBF\xBD")) return message + ": the text is not UTF-8 here";
    return message;
}

void AppendDiagnostics(std::string& out, const TLspDocument& document, const TSourceImport& imported) {
    TDiagnosticsWriter diagnostics(document, out);
    std::string_view source = imported.Source();
    TSourcePlaces places(imported);
    TByteRange last{};
    std::size_t listed = 0, count = 0;
    for (const auto& [line, faults] : imported.Faults()) {
        count += faults.Count;
        for (const TSourceDiagnostic& fault : faults.Listed) {
            if (listed == ListedSourceErrors) break;
            ++listed;
            std::size_t at = places.SourceOffset(fault.Line, fault.Column);
            last = places.Extent(at, fault.Line, TExtent::Character);
            diagnostics.Add(last, SeverityError, "import", FaultMessage(source, at, fault.Message));
        }
    }
    if (count > listed)
        diagnostics.Add(last, SeverityInformation, "import",
                        std::to_string(count - listed) + " more faults of import not listed");
    // The check makes each finding's message (its texts point into the line being read); another thread
    // places the findings in the source and writes them, so that a document with many findings costs
    // hardly more than its check.
    TFindingPipe pipe;
    std::thread placer([&] {
        for (TFindingBatch batch; pipe.Take(batch);) {
            std::size_t messageStart = 0;
            for (const TPendingFinding& finding : batch.Findings) {
                const TCheck& check = CheckOf(finding.Check);
                std::size_t at = places.FindingOffset(finding.Line, finding.Column == 0 ? 1 : finding.Column);
                TExtent extent = finding.Line == 0     ? TExtent::Document
                                 : finding.Column == 0 ? TExtent::LineEnd
                                                       : CheckExtents[static_cast<int>(finding.Check)].Extent;
                std::string_view message(batch.Messages.data() + messageStart,
                                         finding.MessageEnd - messageStart);
                messageStart = finding.MessageEnd;
                diagnostics.Add(places.Extent(at, finding.Line, extent),
                                Severities[static_cast<int>(check.Severity)], check.Name, message);
            }
        }
    });
    try {
        CheckDocument(TInMemory{imported.Document()}, {},
                      [&](const TFinding& finding) { pipe.Put(finding); });
    } catch (...) {
        pipe.Close();
        placer.join();
        throw;
    }
    pipe.Close();
    placer.join();
    diagnostics.Finish();
}

}  // namespace

// A source larger than import reads is not imported: its one diagnostic says so.
const std::string& TLspDiagnostics::Publish(const TLspDocument& document) {
    bool tooLarge = document.Text().size() > MaxImportedSource;
    imported_.Update(tooLarge ? std::string_view() : std::string_view(document.Text()));
    message_.assign(R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)");
    AppendJsonString(message_, document.Uri());
    message_.append(",\"version\":").append(std::to_string(document.Version())).append(",\"diagnostics\":");
    if (tooLarge) {
        TDiagnosticsWriter diagnostics(document, message_);
        diagnostics.Add({0, 0}, SeverityError, "import",
                        "the source is larger than import reads (" + std::to_string(MaxImportedSource >> 20) +
                            " MiB): it is not checked");
        diagnostics.Finish();
    } else {
        AppendDiagnostics(message_, document, imported_);
    }
    message_.append("}}");
    return message_;
}
