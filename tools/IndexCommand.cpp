// "index": builds the document's "text.idx" exactly as the reader does and prints the number of pages.
#include <iostream>
#include <vector>

#include "store/IoError.h"
#include "store/PageIndex.h"
#include "tools/Diagnostics.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

int Index(const std::string& document) {
    RefuseIrregularFile(document);
    TDocumentFiles files = DocumentFilesFor(document);
    try {
        std::vector<TIndexEntry> PageIndex;
        BuildIndex(PageIndex, DataFileEncoded(files.Data), files);
        std::cout << PageIndex.size() << "\n";
        return ExitSuccess;
    } catch (const EInOutError& error) {
        ReportFailure("cannot index " + document + ": " + error.what());
    }
    return ExitFailure;
}

}  // namespace

void AddIndexCommand(TToolCommands& commands) {
    CLI::App& command = *commands.Tool.add_subcommand(
        "index", "build the index beside the document, as the reader does, and print the number of pages");
    auto document = std::make_shared<std::string>(DataFileName);
    AddDocumentOption(command, *document);
    command.callback([&commands, document] { commands.ExitCode = Index(*document); });
}
