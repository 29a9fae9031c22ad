// The diagnostics of an open document: every fault "import" finds in it as a source, and, when it imports,
// every finding "check" makes of the document it gives, each at its range in the source.
#pragma once

#include <string>

#include "tools/lsp/LspDocument.h"

// The JSON text of the "diagnostics" of a PublishDiagnosticsParams: the import's faults in source order,
// then the findings in the order check makes them.
std::string DocumentDiagnostics(const TLspDocument& document);

// The JSON text of the "textDocument/publishDiagnostics" notification of the document's diagnostics.
std::string PublishDiagnostics(const TLspDocument& document);
