// The diagnostics of an open document: every fault "import" finds in it as a source, and, when it imports,
// every finding "check" makes of the document it gives, each at its range in the source.
#pragma once

#include <nlohmann/json.hpp>

#include "tools/lsp/LspDocument.h"

// The "diagnostics" of a PublishDiagnosticsParams, in source order of the import's faults, then in the
// order check finds them.
nlohmann::json DocumentDiagnostics(const TLspDocument& document);
