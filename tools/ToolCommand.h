// How the companion tool's commands join its command line: each command file adds its subcommands to the
// tool's parser, and the one that runs leaves its exit code here.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

// Exit codes, as every command uses them.
constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;  // the input has a fault, or a file could not be read or written
constexpr int ExitUsage = 2;

struct TToolCommands {
    CLI::App& Tool;
    CLI::App& Export;  // "export FORMAT ...": the commands that turn a document into another form
    int ExitCode = ExitSuccess;
    // The exit code of a command whose standard output could not be written: 2 for those that answer as
    // grep does, where 1 means "nothing found" or "an error found".
    int OutputFailureCode = ExitFailure;
};

// Adds "-d, --document PATH" to a command: the document it reads, as store/DocumentPath.h finds it from
// the name given (a folder stands for its "text.dta"); "text.dta" of the current folder unless given.
void AddDocumentOption(CLI::App& command, std::string& path);

// The command files' registrars, called in this order, so that the help lists the commands so.
void AddConvertCommands(TToolCommands& commands);
void AddIndexCommand(TToolCommands& commands);
void AddSourceCommands(TToolCommands& commands);
void AddExportHtmlCommand(TToolCommands& commands);
void AddCheckCommand(TToolCommands& commands);
void AddExportTextCommand(TToolCommands& commands);
void AddShowCommand(TToolCommands& commands);
void AddSearchCommand(TToolCommands& commands);
void AddLspCommand(TToolCommands& commands);
