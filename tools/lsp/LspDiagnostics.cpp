#include "tools/lsp/LspDiagnostics.h"

#include "store/SourceText.h"

namespace {

// DiagnosticSeverity.
constexpr int SeverityError = 1;

// The byte offset of a place an import names: line (from 1) counts LF-ended lines, column (from 1) code
// points of the line, an invalid byte counting as one.
std::size_t SourceOffset(std::string_view text, std::size_t line, std::size_t column) {
    std::size_t at = 0;
    for (std::size_t l = 1; l < line && at < text.size(); ++l) {
        std::size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    for (std::size_t c = 1; c < column && at < text.size() && text[at] != '\n'; ++c) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

std::size_t NextCharacter(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] == '\n' || text[at] == '\r') return at;
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

}  // namespace

nlohmann::json DocumentDiagnostics(const TLspDocument& document) {
    nlohmann::json diagnostics = nlohmann::json::array();
    const std::string& text = document.Text();
    TImportedSource imported = ImportSource(text);
    for (const TSourceDiagnostic& fault : imported.Errors) {
        std::size_t at = SourceOffset(text, fault.Line, fault.Column);
        diagnostics.push_back({{"range", document.RangeJson({at, NextCharacter(text, at)})},
                               {"severity", SeverityError},
                               {"code", "import"},
                               {"source", "folianta"},
                               {"message", fault.Message}});
    }
    return diagnostics;
}
