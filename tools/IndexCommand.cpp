// "index": builds the document's "text.idx" exactly as the reader does and prints the number of pages.
#include <iostream>
#include <vector>

#include "store/IoError.h"
#include "store/PageIndex.h"
#include "tools/Diagnostics.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

// Only a "text.dta" has an index file; for a document of another name the pages are counted as the reader
// counts them, and nothing is written. Pages beyond what the index can address are left out of it, which
// fails the command after the count.
int Index(const std::string& document) {
    RefuseIrregularFile(document);
    TDocumentFiles files = DocumentFilesFor(document);
    std::vector<TIndexEntry> PageIndex;
    try {
        BuildIndex(PageIndex, DataFileEncoded(files.Data), files);
    } catch (const EIndexNotWritten& error) {
        ReportFailure("cannot write " + files.Index + ": " + error.what());
        return ExitFailure;
    } catch (const EPagesBeyondIndex& error) {
        std::cout << PageIndex.size() << "\n";
        ReportFailure(document + ": " + error.what());
        return ExitFailure;
    } catch (const EInOutError& error) {
        ReportFailure("cannot index " + document + ": " + error.what());
        return ExitFailure;
    }
    std::cout << PageIndex.size() << "\n";
    if (files.Index.empty())
        ReportFailure("wrote no index: only a document named " + DataFileName + " has one beside it");
    return ExitSuccess;
}

}  // namespace

void AddIndexCommand(TToolCommands& commands) {
    CLI::App& command = *commands.Tool.add_subcommand(
        "index", "build the index beside the document, as the reader does, and print the number of pages");
    auto document = std::make_shared<std::string>(DataFileName);
    AddDocumentOption(command, *document);
    command.callback([&commands, document] { commands.ExitCode = Index(*document); });
}
