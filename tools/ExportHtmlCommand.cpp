// "export html OUTDIR": the document as a static site of the reader's screens, one HTML file per page.
#include <unistd.h>

#include <iostream>
#include <string>

#include "tools/Diagnostics.h"
#include "tools/ExportHtmlSite.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

struct THtmlExport {
    std::string Document = DataFileName;
    std::string OutDir;
    THtmlOptions Options;
};

}  // namespace

void AddExportHtmlCommand(TToolCommands& commands) {
    CLI::App& command = *commands.Export.add_subcommand(
        "html", "write a static site: one HTML file per page as the reader shows it, index.html opens START");
    // CLI11 fills the fields while it parses, after this function has returned, so they live on
    // the heap and the callback's copy of the pointer keeps them alive.
    auto settings = std::make_shared<THtmlExport>();
    AddDocumentOption(command, settings->Document);
    command
        .add_option("OUTDIR", settings->OutDir,
                    "the folder to write: missing, empty or an earlier export, whose other files are kept")
        ->required();
    command.add_flag(
        "--full-lines", settings->Options.FullLines,
        "show what lies past column 80 (up to the " + std::to_string(TLine::MaxLength) + "-character cut)");
    command.callback([&commands, settings] {
        // A site is a folder of files: standard output cannot take it.
        if (settings->OutDir == StandardOutputName) {
            // Returning here, before the site object exists, means that neither the document nor a
            // folder is touched.
            ReportFailure("export html writes a folder: name one for OUTDIR");
            commands.ExitCode = ExitUsage;
            return;
        }
        // The constructor checks the document and OUTDIR, Write fills a temporary folder and
        // Commit needs that folder, so the order is fixed. An exception from any of them skips the
        // success code below.
        THtmlSiteExport site(settings->Document, settings->OutDir, settings->Options);
        site.Write();
        site.Commit();
        // The answer rests on what the constructor found in OUTDIR, so it still holds now that
        // Commit has put a list there.
        if (site.Unlisted())
            Report(
                std::cerr, ColorAllowed(STDERR_FILENO), {settings->OutDir}, TSeverity::Note,
                "an export from before exports listed their files: its files were replaced, none removed; " +
                    std::string(HtmlSiteListName) + " lists them from now on");
        commands.ExitCode = ExitSuccess;
    });
}
