// The reader's command line as plain data: each argument list and what it asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files.h"
#include "shell/CommandLine.h"
#include "store/DocumentPath.h"

namespace {

using enum TCommandAction;

// Document and Terminal are compared only where Action is Read, so a row for another action may
// leave them at their defaults.
struct TCase {
    // The views point into string literals, which outlive the table.
    std::vector<std::string_view> Arguments;
    TCommandAction Action;
    std::optional<std::string> Document = std::nullopt;
    bool Terminal = false;
    // Compared in every row, so the empty default demands that Read, Help and Version come without
    // a message.
    std::string Error = "";
};

// The first argument that settles the action wins: "--help" before "--frobnicate" gives Help,
// while "-x" before "--help" gives UsageError. After "--" even "--help" is a document's name.
const TCase Cases[] = {
    {{}, Read},
    {{"docs"}, Read, "docs"},
    {{"my file.dta"}, Read, "my file.dta"},
    {{"-"}, Read, "-"},
    {{"--terminal", "a.dta"}, Read, "a.dta", true},
    {{"a.dta", "--terminal"}, Read, "a.dta", true},
    {{"--", "-odd.dta"}, Read, "-odd.dta"},
    {{"--", "--help"}, Read, "--help"},
    {{"--help"}, Help},
    {{"-h"}, Help},
    {{"a.dta", "--help", "--frobnicate"}, Help},
    {{"--version"}, Version},
    {{"--version", "--help"}, Version},
    {{"--frobnicate"}, UsageError, {}, false, "unknown option '--frobnicate'"},
    {{"-x", "--help"}, UsageError, {}, false, "unknown option '-x'"},
    {{"--help=yes"}, UsageError, {}, false, "option '--help' takes no value"},
    {{"--terminal=1"}, UsageError, {}, false, "option '--terminal' takes no value"},
    {{"--frob=1"}, UsageError, {}, false, "unknown option '--frob'"},
    {{"a.dta", "b.dta"}, UsageError, {}, false, "more than one document: 'a.dta' and 'b.dta'"},
    {{""}, UsageError, {}, false, "the document's name is empty"},
};

TEST(CommandLine, EachArgumentListAsksForItsAction) {
    for (const TCase& c : Cases) {
        std::string shown;
        // Brackets keep the lists apart in a failure's trace: no arguments show as nothing, one
        // empty argument as "[]".
        for (std::string_view argument : c.Arguments) shown += "[" + std::string(argument) + "]";
        SCOPED_TRACE(shown);
        TCommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.Action, c.Action);
        EXPECT_EQ(line.Error, c.Error);
        if (c.Action != Read) continue;
        EXPECT_EQ(line.Document, c.Document);
        EXPECT_EQ(line.Terminal, c.Terminal);
    }
}

TEST(CommandLine, TheProgramNameIsNoOperand) {
    const char* argv[] = {"folianta", "docs"};
    EXPECT_EQ(ParseCommandLine(2, argv).Document, "docs");
    // The count bounds what is read: "docs" still stands in argv, but a count of 1 covers the
    // program name alone.
    EXPECT_EQ(ParseCommandLine(1, argv).Document, std::nullopt);
    // With a count of 0 there is not even a program name to skip; the result is that of an empty
    // list.
    EXPECT_EQ(ParseCommandLine(0, argv).Action, Read);
}

// The document a name stands for, as the reader and every command of the tool take it: a folder's
// text.dta, or the file named; a name that does not exist stays itself, so that reading it names it.
TEST(DocumentPath, AFolderStandsForItsTextDta) {
    TTempDir dir;
    std::filesystem::create_directory(dir / "manuals");
    WriteFile(dir / "own.dta", "#START\n");
    // A relative target is resolved from the link's own directory, so this leads to the folder
    // made above.
    std::filesystem::create_directory_symlink("manuals", dir / "link");
    std::filesystem::create_directory_symlink("manuals/", dir / "slashed link");
    // Nothing named "gone" is created, so this link leads nowhere and its name must come back
    // unchanged.
    std::filesystem::create_symlink("gone", dir / "dangling");
    // No name and an empty name differ: the first gives "text.dta", the second stays empty. A link
    // keeps its own name in the result, and a slash already at the end is not doubled.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "text.dta"},
        {dir / "manuals", dir / "manuals/text.dta"},
        {dir / "manuals/", dir / "manuals/text.dta"},
        {dir / "link", dir / "link/text.dta"},
        {dir / "link/", dir / "link/text.dta"},
        {dir / "slashed link", dir / "slashed link/text.dta"},
        {dir / "dangling", dir / "dangling"},
        {dir / "own.dta", dir / "own.dta"},
        {dir / "missing", dir / "missing"},
        {dir / "missing/", dir / "missing/"},
        {"", ""},
    };
    for (const auto& [named, document] : cases) {
        SCOPED_TRACE(named.value_or("(none)"));
        EXPECT_EQ(DocumentPathFor(named), document);
    }
}

}  // namespace
