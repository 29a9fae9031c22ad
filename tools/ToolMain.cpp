// folianta-tool: the companion of the reader for the authors and readers of its documents. Each command
// lives in a file of its own and reads documents with the reader's own code.
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "store/EndingSignals.h"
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

// The commands a level offers, as they are typed: those that run, then those of each group ("export html").
std::string CommandList(const CLI::App& level, const std::string& prefix = "") {
    std::string list, groups;
    for (const CLI::App* command : level.get_subcommands({})) {
        std::string name = prefix + command->get_name();
        if (command->get_subcommands({}).empty()) {
            list += (list.empty() ? "" : ", ") + name;
        } else {
            groups += ", " + CommandList(*command, name + " ");
        }
    }
    return list + groups;
}

// The deepest command the command line gives: a command, a group such as "export", or the tool itself.
const CLI::App& CommandGiven(const CLI::App& tool) {
    const CLI::App* level = &tool;
    while (!level->get_subcommands().empty()) level = level->get_subcommands().front();
    return *level;
}

// A command's words after the tool's name, as typed, each followed by a blank ("export text ").
std::string CommandWords(const CLI::App& tool, const CLI::App& command) {
    std::string words;
    for (const CLI::App* level = &command; level != &tool; level = level->get_parent())
        words.insert(0, level->get_name() + " ");
    return words;
}

// Where the command is missing or unknown, the parser's message would be "A subcommand is required": the
// word it did not know and the commands there are say more.
std::string UsageProblem(const CLI::App& tool, const CLI::ParseError& error) {
    const CLI::App& level = CommandGiven(tool);
    if (level.get_require_subcommand_min() == 0) return error.what();
    std::string prefix = CommandWords(tool, level);
    std::vector<std::string> unknown = level.remaining();
    std::string problem = unknown.empty() ? "no command given"
                          : unknown.front().starts_with('-')
                              ? "unknown option '" + unknown.front() + "'"
                              : "unknown command '" + prefix + unknown.front() + "'";
    return problem + "\nThe commands are: " + CommandList(level, prefix);
}

// A usage error: what is wrong, and a hint to the help of the command given.
int UsageError(const CLI::App& tool, const CLI::ParseError& error) {
    std::cerr << tool.get_name() << ": " << UsageProblem(tool, error) << "\n"
              << "Try '" << tool.get_name() << " " << CommandWords(tool, CommandGiven(tool))
              << "--help' for more information.\n";
    return ExitUsage;
}

// What a command wrote through std::cout (a page count, check's findings, the help) is checked once here, so
// that a full disk or a closed file is a failure and not a silent exit 0.
int CheckStandardOutput(int exitCode, int failureCode) {
    if (std::cout.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return exitCode;
    ReportFailure("cannot write standard output");
    return failureCode;
}

}  // namespace

void AddDocumentOption(CLI::App& command, std::string& path) {
    command.add_option("-d,--document", path, "the document to read (default: text.dta)")->type_name("PATH");
}

int main(int argc, char** argv) {
    InstallTerminationHandlers();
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
        return CheckStandardOutput(ExitSuccess, ExitFailure);
    } catch (const CLI::CallForAllHelp&) {
        std::cout << tool.help("", CLI::AppFormatMode::All);
        return CheckStandardOutput(ExitSuccess, ExitFailure);
    } catch (const CLI::CallForVersion&) {
        std::cout << tool.version() << "\n";
        return CheckStandardOutput(ExitSuccess, ExitFailure);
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
    return CheckStandardOutput(commands.ExitCode, commands.OutputFailureCode);
}
