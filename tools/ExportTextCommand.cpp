// "export text OUT": the text export (tools/ExportText.h) into a file that takes OUT's place once complete.
#include <string>

#include "store/IoError.h"
#include "store/PageIndex.h"
#include "tools/Diagnostics.h"
#include "tools/ExportText.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

struct TExportArguments {
    std::string Document = DataFileName;
    std::string Out;
    bool Links = false;
};

// Both refusals come before the output is opened, and Commit is reached only when the whole text
// was written. A read error is reported here; the TFileError for a document changed meanwhile is
// not caught and passes to the caller, also skipping Commit.
int ExportText(const TExportArguments& arguments) {
    RefuseIrregularFile(arguments.Document);
    RefuseSameFile(arguments.Document, arguments.Out);
    TOutputFile out(arguments.Out);
    try {
        WriteDocumentText(arguments.Document, arguments.Links,
                          [&out](std::string_view text) { out.Write(text); });
    } catch (const EInOutError& error) {
        ReportFailure("cannot read " + arguments.Document + ": " + error.what());
        return ExitFailure;
    }
    out.Commit();
    return ExitSuccess;
}

}  // namespace

void AddExportTextCommand(TToolCommands& commands) {
    CLI::App& command = *commands.Export.add_subcommand("text", "write every page as UTF-8 text");
    // Shared with the callback, because parsing fills the fields only after this function has
    // returned.
    auto arguments = std::make_shared<TExportArguments>();
    command
        .add_option("OUT", arguments->Out,
                    "the file to write (\"-\": standard output); replaced only once complete")
        ->required();
    AddDocumentOption(command, arguments->Document);
    command.add_flag("--links", arguments->Links,
                     "follow each link's label with its target: \"label [TARGET]\"");
    // Runs once the arguments are parsed; commands outlives this function and is captured by
    // reference, while arguments is captured by value to share ownership.
    command.callback([&commands, arguments] { commands.ExitCode = ExportText(*arguments); });
}
