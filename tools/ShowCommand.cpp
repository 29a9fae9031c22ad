// "show PAGE": the page on a terminal as the reader's screen shows it (tools/ShowPage.h). Plain text when
// the output is no terminal or NO_COLOR is set.
#include <unistd.h>

#include <iostream>

#include "store/IoError.h"
#include "store/PageIndex.h"
#include "tools/Diagnostics.h"
#include "tools/ShowPage.h"
#include "tools/TerminalColor.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

// UseColor takes an empty Color as no colour; AddColorOption puts "auto" there before the command
// line is parsed.
struct TShowArguments {
    std::string Document = DataFileName;
    std::string Page;
    std::string Color;
};

// Gathers the whole page in memory first, so a missing page or a failed read leaves standard
// output without half a page.
int Show(const TShowArguments& arguments) {
    RefuseIrregularFile(arguments.Document);
    try {
        // The page is found in one pass over the document and read in another, at the offset the
        // first one gave. The stamp spans both, so a change between them is reported before
        // anything is printed.
        TFileStamp stamp(arguments.Document);
        std::string out;
        std::string missing;
        if (!AppendShownPage(out, arguments.Document, arguments.Page,
                             UseColor(arguments.Color, STDOUT_FILENO), missing)) {
            ReportFailure(missing);
            return ExitFailure;
        }
        stamp.CheckUnchanged();
        TOutputFile output(StandardOutputName);
        output.Write(out);
        output.Commit();
        return ExitSuccess;
    } catch (const EInOutError& error) {
        ReportFailure("cannot read " + arguments.Document + ": " + Described(error));
    } catch (const TFileError& error) {
        ReportFailure(error.what());
    }
    return ExitFailure;
}

}  // namespace

void AddShowCommand(TToolCommands& commands) {
    CLI::App& command =
        *commands.Tool.add_subcommand("show", "print a page as the reader shows it, in colour on a terminal");
    // Shared with the callback, which runs after this function has returned; the options write
    // into the same object.
    auto arguments = std::make_shared<TShowArguments>();
    command.add_option("PAGE", arguments->Page, "the page's name")->required();
    AddDocumentOption(command, arguments->Document);
    AddColorOption(command, arguments->Color);
    command.callback([&commands, arguments] { commands.ExitCode = Show(*arguments); });
}
