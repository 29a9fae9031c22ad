// folianta-tool: the companion of the reader for the authors and readers of its documents. Each command
// lives in a file of its own and reads documents with the reader's own code.
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "store/IoError.h"
#include "tools/Diagnostics.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

using TRegistrar = void (*)(TToolCommands&);

constexpr TRegistrar Registrars[] = {
    AddConvertCommands, AddIndexCommand,      AddSourceCommands, AddExportHtmlCommand,
    AddCheckCommand,    AddExportTextCommand, AddShowCommand,    AddSearchCommand,
};

// A usage error: the parser's message and a hint, on one line each.
int UsageError(const CLI::App& tool, const CLI::ParseError& error) {
    std::cerr << tool.get_name() << ": " << error.what() << "\n"
              << "Try '" << tool.get_name() << " --help' for more information.\n";
    return ExitUsage;
}

}  // namespace

void AddDocumentOption(CLI::App& command, std::string& path) {
    command.add_option("-d,--document", path, "the document to read (default: text.dta)")->type_name("PATH");
}

int main(int argc, char** argv) {
    CLI::App tool("Checks, converts, exports and searches Folianta documents.", "folianta-tool");
    tool.set_version_flag("--version", "folianta-tool " FOLIANTA_VERSION);
    tool.require_subcommand(1);
    CLI::App& exporter = *tool.add_subcommand("export", "write the document in another form");
    exporter.require_subcommand(1);
    TToolCommands commands{tool, exporter};
    for (TRegistrar add : Registrars) add(commands);
    try {
        tool.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << tool.help();
        return ExitSuccess;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << tool.help("", CLI::AppFormatMode::All);
        return ExitSuccess;
    } catch (const CLI::CallForVersion&) {
        std::cout << tool.version() << "\n";
        return ExitSuccess;
    } catch (const CLI::ParseError& error) {
        return UsageError(tool, error);
    } catch (const TFileError& error) {
        ReportFailure(error.what());
        return ExitFailure;
    } catch (const EInOutError& error) {
        // The commands name the file they were reading; this is the floor under them all.
        ReportFailure(std::string("cannot read or write a file: ") + error.what());
        return ExitFailure;
    } catch (const std::bad_alloc&) {
        ReportFailure("out of memory");
        return ExitFailure;
    } catch (const std::exception& error) {
        ReportFailure(error.what());
        return ExitFailure;
    }
    return commands.ExitCode;
}
