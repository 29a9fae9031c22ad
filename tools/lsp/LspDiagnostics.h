// The diagnostics of an open document: every fault "import" finds in it as a source, and every finding
// "check" makes of the document it imports to (faults written as "?"), each at its range in the source.
#pragma once

#include <string>

#include "tools/lsp/LspDocument.h"
#include "tools/lsp/LspImport.h"

// The diagnostics of one open document, made after each change: the source is imported again only where
// the change touched it (tools/lsp/LspImport.h), and the message's memory is kept for the next. They are
// the import's faults in source order, then the findings in the order check makes them.
class TLspDiagnostics {
public:
    // The JSON text of the "textDocument/publishDiagnostics" notification of the document as it is now.
    const std::string& Publish(const TLspDocument& document);

private:
    TSourceImport imported_;
    std::string message_;
};
