// "export html": the whole document as a static site. Nothing in the target folder changes before the
// whole site is written, and an export changes only the files an export writes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tools/ExportHtml.h"
#include "tools/ToolFiles.h"

// The export of a document into outDir, in two steps: Write makes the whole site in a hidden temporary
// folder beside outDir, and Commit puts it in place.
// - A missing outDir: the temporary folder, the list of its files (HtmlSiteListName) included, takes its
//   place.
// - An empty folder, or an earlier export (it holds its list; or, written before exports kept one,
//   folianta.css and index.html): each new file replaces the file of its name, one rename each; the files
//   of the old list
//   that the new site lacks (pages since removed from the document) are removed; the new list comes
//   last. Nothing else in outDir is touched. An export without a list has nothing removed.
// - Anything else is refused, and so is a folder in outDir where the site has a file. A symbolic link
//   where the site has a file is replaced itself, never written through.
// A failure raises TFileError; before Commit, or when the document changed since it was first read,
// outDir is left as it was.
class THtmlSiteExport {
public:
    // Reads the document's page index and checks outDir.
    THtmlSiteExport(const std::string& document, const std::string& outDir, const THtmlOptions& options);
    // Removes the temporary folder, if still there.
    ~THtmlSiteExport();
    THtmlSiteExport(const THtmlSiteExport&) = delete;
    THtmlSiteExport& operator=(const THtmlSiteExport&) = delete;

    // Writes the site into the temporary folder; returns the number of pages written.
    std::size_t Write();
    // Checks that the document is as it was first read, then puts the site in place.
    void Commit();
    // Whether outDir is an export from before exports kept a list, of which nothing is removed.
    bool Unlisted() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// Writes the site of the document into outDir as THtmlSiteExport does: the stylesheet, one file for each
// page the reader can reach (the first of each name), and index.html showing "START". Returns the number
// of pages written.
std::size_t ExportHtmlSite(const std::string& document, const std::string& outDir,
                           const THtmlOptions& options);
