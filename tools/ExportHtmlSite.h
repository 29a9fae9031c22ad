// "export html": the whole document as a static site, written into a folder that replaces the target only
// once complete.
#pragma once

#include <cstddef>
#include <string>

#include "tools/ExportHtml.h"
#include "tools/ToolFiles.h"

// Writes the site of the document into outDir: the stylesheet, one file for each page the reader can
// reach (the first of each name), and index.html showing "START". outDir must be missing, empty or an
// earlier export, which it then replaces whole. Returns the number of pages written; raises TFileError
// when the document cannot be read or the site cannot be written, and then leaves outDir as it was.
std::size_t ExportHtmlSite(const std::string& document, const std::string& outDir,
                           const THtmlOptions& options);
