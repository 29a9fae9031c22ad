// folianta-tool: the companion of the reader for the authors and readers of its documents. Each command
// lives in a file of its own and reads documents with the reader's own code.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "store/DocumentPath.h"
#include "store/EndingSignals.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "tools/Diagnostics.h"
#include "tools/Suggest.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

using TRegistrar = void (*)(TToolCommands&);

constexpr TRegistrar Registrars[] = {
    AddConvertCommands,   AddIndexCommand, AddSourceCommands, AddExportHtmlCommand, AddCheckCommand,
    AddExportTextCommand, AddShowCommand,  AddSearchCommand,  AddLspCommand,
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

// "; did you mean 'NAME'?" for the name nearest to the one typed (tools/Suggest.h), prefix before it;
// nothing when none is near enough.
std::string DidYouMean(const std::string& typed, const std::vector<std::string>& names,
                       const std::string& prefix = "") {
    std::optional<std::size_t> nearest = NearestName(typed, names);
    return nearest ? "; did you mean '" + prefix + names[*nearest] + "'?" : "";
}

// The options of a command as they are typed: "--color", "-d", "--document".
std::vector<std::string> OptionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    return names;
}

std::string UnknownOption(const CLI::App& command, const std::string& name) {
    return "unknown option '" + name + "'" + DidYouMean(name, OptionNames(command));
}

using TLookup = std::function<const CLI::Option*(const std::string&)>;

bool TakesValue(const CLI::Option& option) {
    return option.get_items_expected_max() > 0;
}

// A word of the command line as the parser classifies it (CLI::detail's rules): an option or a cluster of
// short ones ("-sd"), its names looked up with lookup; and whether the word after it is the value of its
// last option.
struct TWordRead {
    bool IsOption = false;
    std::string Unknown;  // the first option's name that lookup does not know
    bool ValueFollows = false;
};

TWordRead ReadWord(const std::string& word, const TLookup& lookup) {
    std::string name, rest;
    if (CLI::detail::split_long(word, name, rest)) {
        const CLI::Option* option = lookup("--" + name);
        if (option == nullptr) return {true, "--" + name, false};
        return {true, "", TakesValue(*option) && word.find('=') == std::string::npos};
    }
    if (!CLI::detail::split_short(word, name, rest)) return {};
    // The parser takes "-5" for a negative number, unless an option has that name.
    if (name[0] >= '0' && name[0] <= '9' && lookup("-" + name) == nullptr) return {};
    for (std::string cluster = word.substr(1); !cluster.empty(); cluster.erase(0, 1)) {
        std::string shortName{'-', cluster[0]};
        const CLI::Option* option = lookup(shortName);
        if (option == nullptr) return {true, shortName, false};
        if (TakesValue(*option)) return {true, "", cluster.size() == 1};
    }
    return {true, "", false};
}

// The option of that name in command or any command below it.
const CLI::Option* FindInTree(const CLI::App& command, const std::string& name) {
    if (const CLI::Option* option = command.get_option_no_throw(name)) return option;
    for (const CLI::App* below : command.get_subcommands({}))
        if (const CLI::Option* option = FindInTree(*below, name)) return option;
    return nullptr;
}

const CLI::App* Subcommand(const CLI::App& level, const std::string& word) {
    for (const CLI::App* command : level.get_subcommands({}))
        if (command->get_name() == word) return command;
    return nullptr;
}

// A usage error found before the parser runs: what is wrong, and the command whose help to point to.
struct TUsageProblem {
    const CLI::App* Command;
    std::string Text;
};

// The words after the tool's name as the parser is to read them. An option given before the command word
// it belongs to goes behind it, so that "-d doc.dta show START" reads as "show -d doc.dta START". An
// option the command does not know is a TUsageProblem that names it: the parser would take the word after
// it for an operand and call the next one unexpected. A command word the tool does not know is left to the
// parser, whose error UsageProblem words.
std::vector<std::string> Arranged(const CLI::App& tool, const std::vector<std::string>& words) {
    std::vector<std::string> arranged, held;
    const CLI::App* level = &tool;
    const TLookup anywhere = [&tool](const std::string& name) { return FindInTree(tool, name); };
    std::size_t at = 0;
    bool unknownHeld = false;  // an option no command knows is held, and the words after it may be its value
    while (!level->get_subcommands({}).empty()) {
        if (at == words.size() || words[at] == "--") return words;
        const TLookup here = [level](const std::string& name) { return level->get_option_no_throw(name); };
        const std::string& word = words[at++];
        if (TWordRead read = ReadWord(word, here); read.IsOption) {
            bool own = read.Unknown.empty();
            if (!own) read = ReadWord(word, anywhere);
            unknownHeld = unknownHeld || !read.Unknown.empty();
            std::vector<std::string>& into = own ? arranged : held;
            into.push_back(word);
            if (read.ValueFollows && at < words.size()) into.push_back(words[at++]);
            continue;
        }
        const CLI::App* command = Subcommand(*level, word);
        if (command == nullptr && !unknownHeld) return words;
        if (command == nullptr) {
            held.push_back(word);
            continue;
        }
        level = command;
        arranged.push_back(word);
    }
    const TLookup here = [level](const std::string& name) { return level->get_option_no_throw(name); };
    held.insert(held.end(), words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
    for (std::size_t i = 0; i < held.size() && held[i] != "--"; ++i) {
        TWordRead read = ReadWord(held[i], here);
        if (!read.Unknown.empty()) throw TUsageProblem{level, UnknownOption(*level, read.Unknown)};
        if (read.ValueFollows) ++i;
    }
    arranged.insert(arranged.end(), held.begin(), held.end());
    return arranged;
}

// Where the command is missing or unknown, the parser's message would be "A subcommand is required": the
// word it did not know, the command nearest to it, and the commands there are say more.
std::string UsageProblem(const CLI::App& tool, const CLI::ParseError& error) {
    const CLI::App& level = CommandGiven(tool);
    if (level.get_require_subcommand_min() == 0) return error.what();
    std::string prefix = CommandWords(tool, level);
    std::vector<std::string> unknown = level.remaining();
    std::string problem;
    if (unknown.empty()) {
        problem = "no command given";
    } else if (TWordRead read = ReadWord(unknown.front(), [](const std::string&) { return nullptr; });
               read.IsOption) {
        problem = UnknownOption(level, read.Unknown);
    } else {
        std::vector<std::string> names;
        for (const CLI::App* command : level.get_subcommands({})) names.push_back(command->get_name());
        problem =
            "unknown command '" + prefix + unknown.front() + "'" + DidYouMean(unknown.front(), names, prefix);
    }
    return problem + "\nThe commands are: " + CommandList(level, prefix);
}

// A usage error: what is wrong, and a hint to the help of the command given.
int UsageError(const CLI::App& tool, const CLI::App& command, const std::string& problem) {
    std::cerr << tool.get_name() << ": " << problem << "\n"
              << "Try '" << tool.get_name() << " " << CommandWords(tool, command)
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

// Without -d a command reads the document of DocumentPathFor, which the one who typed the command may not
// know of: when that cannot be read, a line after the failure says how to name another.
void HintDocumentOption(const CLI::App& tool) {
    const CLI::Option* document = CommandGiven(tool).get_option_no_throw("--document");
    if (document == nullptr || document->count() > 0) return;
    const std::string path = DocumentPathFor(std::nullopt);
    try {
        TInputFile probe(path);
        return;
    } catch (const TFileError&) {
    } catch (const EInOutError&) {
    }
    ReportFailure("without -d the document read is " + path +
                  " in the current folder; -d PATH names another document or its folder");
}

// Parses the command line and runs the command given; returns the exit code and whether the command ran
// (rather than a usage error, the help or the version being answered).
int Run(CLI::App& tool, const TToolCommands& commands, int argc, char** argv, bool& ran) {
    ran = false;
    try {
        std::vector<std::string> words = Arranged(tool, {argv + std::min(argc, 1), argv + argc});
        std::reverse(words.begin(), words.end());  // the parser takes them last first
        ran = true;
        tool.parse(std::move(words));
    } catch (const TUsageProblem& problem) {
        ran = false;
        return UsageError(tool, *problem.Command, problem.Text);
    } catch (const CLI::CallForHelp&) {
        ran = false;
        std::cout << tool.help();
        return CheckStandardOutput(ExitSuccess, ExitFailure);
    } catch (const CLI::CallForAllHelp&) {
        ran = false;
        std::cout << tool.help("", CLI::AppFormatMode::All);
        return CheckStandardOutput(ExitSuccess, ExitFailure);
    } catch (const CLI::CallForVersion&) {
        ran = false;
        std::cout << tool.version() << "\n";
        return CheckStandardOutput(ExitSuccess, ExitFailure);
    } catch (const CLI::ParseError& error) {
        ran = false;
        return UsageError(tool, CommandGiven(tool), UsageProblem(tool, error));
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

}  // namespace

void AddDocumentOption(CLI::App& command, std::string& path) {
    command
        .add_option_function<std::string>(
            "-d,--document", [&path](const std::string& named) { path = DocumentPathFor(named); },
            "the document to read, or a folder: its " + DataFileName + " (default: " + DataFileName + ")")
        ->type_name("PATH");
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
    bool ran = false;
    int exitCode = Run(tool, commands, argc, argv, ran);
    if (ran && exitCode != ExitSuccess) HintDocumentOption(tool);
    return exitCode;
}
