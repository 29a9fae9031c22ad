#include "tools/lsp/LspDiagnostics.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "store/SourceEncoding.h"
#include "store/SourceText.h"
#include "tools/Checks.h"
#include "tools/lsp/LspFraming.h"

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

// The byte offset of each LF-ended line's first byte in text, from from on.
std::vector<std::size_t> LineStarts(std::string_view text, std::size_t from) {
    std::vector<std::size_t> starts{from};
    for (const char* at = text.data() + from;
         (at = static_cast<const char*>(std::memchr(at, '\n', text.data() + text.size() - at))) != nullptr;)
        starts.push_back(static_cast<std::size_t>(++at - text.data()));
    return starts;
}

// Places in a source and the document imported from it, both line by line as import and check count lines.
class TSourcePlaces {
public:
    TSourcePlaces(std::string_view source, const TImportedSource& imported)
        : source_(source),
          imported_(imported),
          sourceLines_(
              LineStarts(source, source.starts_with(Utf8ByteOrderMark) ? Utf8ByteOrderMark.size() : 0)),
          documentLines_(LineStarts(imported.Document, 0)) {}

    // Where a line of the source ends (before its CR LF or LF); line from 1.
    std::size_t LineEnd(std::size_t line) const {
        std::size_t end = line < sourceLines_.size() ? sourceLines_[line] - 1 : source_.size();
        if (end > sourceLines_[line - 1] && source_[end - 1] == '\r') --end;
        return end;
    }

    // The byte of a place import names: code points of the line from 1.
    std::size_t SourceOffset(std::size_t line, std::size_t column) const {
        if (line == 0 || line > sourceLines_.size()) return source_.size();
        std::size_t at = sourceLines_[line - 1], end = LineEnd(line);
        for (std::size_t c = 1; c < column && at < end; ++c) at = NextCharacter(at);
        return at;
    }

    // The byte of a place check names: characters of the document's line from 1, as the reader reads it,
    // which drops a CR that ends no line.
    std::size_t FindingOffset(std::size_t line, std::size_t column) const {
        if (line == 0 || line > documentLines_.size()) return source_.size();
        std::string_view document = imported_.Document;
        std::size_t at = documentLines_[line - 1];
        std::size_t end = line < documentLines_.size() ? documentLines_[line] - 1 : document.size();
        for (std::size_t kept = 0; at < end; ++at) {
            if (document[at] != '\r' && ++kept == column) break;
        }
        if (at >= end) return LineEnd(line);
        std::size_t byte = at - documentLines_[line - 1];
        auto composed = imported_.ComposedLines.find(line);
        if (composed == imported_.ComposedLines.end()) return SourceOffset(line, byte + 1);
        if (byte >= composed->second.size()) return LineEnd(line);
        return SourceOffset(line, composed->second[byte]);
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
    const TImportedSource& imported_;
    std::vector<std::size_t> sourceLines_;    // the first byte of each line, after a byte-order mark
    std::vector<std::size_t> documentLines_;  // the same of the document
};

// A document can have tens of thousands of findings: their JSON is written straight into the text of the
// message, without a JSON value for each.
class TDiagnosticsWriter {
public:
    explicit TDiagnosticsWriter(const TLspDocument& document) : document_(document) { out_ = "["; }

    void Add(TByteRange range, int severity, std::string_view code, std::string_view message) {
        if (out_.size() > 1) out_ += ',';
        out_ += "{\"range\":{\"start\":";
        position(range.Begin);
        out_ += ",\"end\":";
        position(range.End);
        out_ += "},\"severity\":";
        out_ += std::to_string(severity);
        out_ += ",\"code\":";
        AppendJsonString(out_, code);
        out_ += ",\"source\":\"folianta\",\"message\":";
        AppendJsonString(out_, message);
        out_ += '}';
    }

    std::string Finish() {
        out_ += ']';
        return std::move(out_);
    }

private:
    void position(std::size_t offset) {
        TLspPosition at = document_.Position(offset);
        out_.append("{\"line\":").append(std::to_string(at.Line));
        out_.append(",\"character\":").append(std::to_string(at.Character)).append("}");
    }

    const TLspDocument& document_;
    std::string out_;
};

// The lines of a source import one by one, so a large source is imported in parts side by side, each of
// whole lines, and the parts joined; the first part keeps the byte-order mark for import to drop.
TImportedSource ImportInParts(std::string_view source) {
    constexpr std::size_t PartSize = 1 << 20;
    std::size_t parts = std::min<std::size_t>(source.size() / PartSize + 1,
                                              std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < source.size() || pieces.empty();) {
        std::size_t end = pieces.size() + 1 == parts ? std::string_view::npos
                                                     : source.find('\n', at + source.size() / parts);
        // A part that began with U+FEFF would lose it as a byte-order mark.
        while (end != std::string_view::npos && source.substr(end + 1).starts_with(Utf8ByteOrderMark))
            end = source.find('\n', end + 1);
        pieces.push_back(
            source.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? source.size() : end + 1;
    }
    std::vector<std::future<TImportedSource>> imports;
    for (std::size_t i = 1; i < pieces.size(); ++i)
        imports.push_back(std::async(
            std::launch::async, [piece = pieces[i]] { return ImportSource(piece, {.Placeholders = true}); }));
    TImportedSource whole = ImportSource(pieces[0], {.Placeholders = true});
    std::size_t lines = static_cast<std::size_t>(std::count(pieces[0].begin(), pieces[0].end(), '\n'));
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        TImportedSource part = imports[i - 1].get();
        whole.Document.append(1, '\n').append(part.Document);
        for (TSourceDiagnostic& fault : part.Errors) {
            if (whole.Errors.size() == ListedSourceErrors) break;
            whole.Errors.push_back({fault.Line + lines + 1, fault.Column, std::move(fault.Message)});
        }
        whole.ErrorCount += part.ErrorCount;
        for (auto& [line, columns] : part.ComposedLines)
            whole.ComposedLines.emplace(line + lines + 1, std::move(columns));
        lines += 1 + static_cast<std::size_t>(std::count(pieces[i].begin(), pieces[i].end(), '\n'));
    }
    return whole;
}

// A client that decodes a file which is not UTF-8 sends U+FFFD for each byte it could not read, and so does
// the server for a message that is not UTF-8.
std::string FaultMessage(std::string_view source, std::size_t at, const std::string& message) {
    if (source.substr(at).starts_with("\xEF\xBF\xBD")) return message + ": the text is not UTF-8 here";
    return message;
}

}  // namespace

std::string DocumentDiagnostics(const TLspDocument& document) {
    TDiagnosticsWriter diagnostics(document);
    std::string_view source = document.Text();
    TImportedSource imported = ImportInParts(source);
    TSourcePlaces places(source, imported);
    TByteRange last{};
    for (const TSourceDiagnostic& fault : imported.Errors) {
        std::size_t at = places.SourceOffset(fault.Line, fault.Column);
        last = places.Extent(at, fault.Line, TExtent::Character);
        diagnostics.Add(last, SeverityError, "import", FaultMessage(source, at, fault.Message));
    }
    if (std::size_t more = imported.ErrorCount - imported.Errors.size(); more > 0)
        diagnostics.Add(last, SeverityInformation, "import",
                        std::to_string(more) + " more faults of import not listed");
    std::string message;
    CheckDocument(TInMemory{imported.Document}, {}, [&](const TFinding& finding) {
        const TCheck& check = CheckOf(finding.Check);
        std::size_t at = places.FindingOffset(finding.Line, finding.Column == 0 ? 1 : finding.Column);
        TExtent extent = finding.Line == 0     ? TExtent::Document
                         : finding.Column == 0 ? TExtent::LineEnd
                                               : CheckExtents[static_cast<int>(finding.Check)].Extent;
        message.clear();
        AppendFindingMessage(message, finding);
        diagnostics.Add(places.Extent(at, finding.Line, extent), Severities[static_cast<int>(check.Severity)],
                        check.Name, message);
    });
    return diagnostics.Finish();
}

std::string PublishDiagnostics(const TLspDocument& document) {
    std::string message = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)";
    AppendJsonString(message, document.Uri());
    message.append(",\"version\":").append(std::to_string(document.Version()));
    message.append(",\"diagnostics\":").append(DocumentDiagnostics(document)).append("}}");
    return message;
}
