// "check": reports what a reader of the document would stumble on, one line each in the form compilers use,
// on stdout; a summary follows on stderr.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "store/IoError.h"
#include "store/PageIndex.h"
#include "tools/Checks.h"
#include "tools/Diagnostics.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

// As grep and diff have it: 1 means the document has an error, 2 that it could not be checked.
constexpr int ExitCannotCheck = 2;

constexpr std::streamoff FindingBatch = 1 << 16;

struct TCheckArguments {
    std::string Document = DataFileName;
    TCheckOptions Options;
};

std::string Counted(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

int Check(const TCheckArguments& arguments) {
    const std::string& path = arguments.Document;
    bool color = ColorAllowed(STDOUT_FILENO);
    TCheckSummary summary;
    // A document can have a million findings: they are gathered in memory and written a batch at a time,
    // not each through the standard output's locks. Those found before a failure are written as well.
    std::ostringstream batch;
    try {
        RefuseIrregularFile(path);
        TFileStamp stamp(path);
        std::string message;  // its memory reused from finding to finding
        summary = CheckDocument(path, arguments.Options, [&](const TFinding& finding) {
            const TCheck& check = CheckOf(finding.Check);
            message.clear();
            AppendFindingMessage(message, finding);
            message.append(" [").append(check.Name).append("]");
            Report(batch, color, {path, finding.Line, finding.Column}, check.Severity, message);
            if (batch.tellp() >= FindingBatch) {
                std::cout << batch.view();
                batch.str({});
            }
        });
        std::cout << batch.view();
        batch.str({});
        stamp.CheckUnchanged();
    } catch (const EInOutError& error) {
        std::cout << batch.view();
        ReportFailure("cannot check " + path + ": " + Described(error));
        return ExitCannotCheck;
    } catch (const TFileError& error) {
        std::cout << batch.view();
        ReportFailure(error.what());
        return ExitCannotCheck;
    }
    std::cerr << path << ": " << Counted(summary.Pages, "page") << ", " << Counted(summary.Links, "link")
              << ", " << Counted(summary.Errors, "error") << ", " << Counted(summary.Warnings, "warning")
              << "\n";
    return summary.Errors > 0 ? ExitFailure : ExitSuccess;
}

}  // namespace

void AddCheckCommand(TToolCommands& commands) {
    CLI::App& command = *commands.Tool.add_subcommand(
        "check",
        "report what a reader of the document would stumble on; exit 1 on an error, 2 when the "
        "document cannot be read");
    auto arguments = std::make_shared<TCheckArguments>();
    AddDocumentOption(command, arguments->Document);
    command.add_flag("--encodable", arguments->Options.Encodable,
                     "also report every character the encoded form cannot hold");
    command.callback([&commands, arguments] {
        commands.OutputFailureCode = ExitCannotCheck;
        commands.ExitCode = Check(*arguments);
    });
}
