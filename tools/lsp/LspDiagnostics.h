// The diagnostics of an open document: every fault "import" finds in it as a source, and, when it imports,
// every finding "check" makes of the document it gives, each at its range in the source.
#pragma once

#include <string>

#include "tools/lsp/LspDocument.h"
#include "tools/lsp/LspImport.h"

// The JSON text of the "diagnostics" of a PublishDiagnosticsParams: the import's faults in source order,
// then the findings in the order check makes them.
std::string DocumentDiagnostics(const TLspDocument& document);

// The diagnostics of one open document, made after each change: the source is imported again only where
// the change touched it (tools/lsp/LspImport.h), and the message's memory is kept for the next.
class TLspDiagnostics {
public:
    // The JSON text of the "textDocument/publishDiagnostics" notification of the document as it is now.
    const std::string& Publish(const TLspDocument& document);

private:
    TSourceImport imported_;
    std::string message_;
};
