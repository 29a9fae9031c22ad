// "folianta-tool check": small documents that each plant one fault, with the exact lines the check prints;
// the same documents encoded; the command's exit codes; and the demo document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Fixture.h"
#include "store/Encoder.h"
#include "tools/Checks.h"
#include "tools/ToolFiles.h"

namespace {

// A start page whose first line links to "HELP" (13 characters, so that what follows starts at column
// 14), then that line, then the page "HELP" linking back, then further pages.
std::string Document(const std::string& startLine, const std::string& morePages = "") {
    return "#START\n {Help\\HELP} " + startLine + "\n#HELP\n {Start\\START}\n" + morePages;
}

// The findings as the command prints them, without colour.
std::vector<std::string> Check(const std::string& path, TCheckOptions options = {}) {
    std::vector<std::string> lines;
    CheckDocument(path, options, [&](const TFinding& finding) {
        const TCheck& check = CheckOf(finding.Check);
        std::ostringstream out;
        Report(out, false, {path, finding.Line, finding.Column}, check.Severity,
               FindingMessage(finding) + " [" + std::string(check.Name) + "]");
        lines.push_back(out.str().substr(0, out.str().size() - 1));
    });
    return lines;
}

struct TFault {
    const char* Name;
    std::string Document;
    std::vector<std::string> Expected;
    bool Encodable = false;
};

const std::string Cut = "text goes on past column 80: the screen cuts the line here [past-screen]";

const TFault Faults[] = {
    {"clean", Document("{Gone\\GONE}", "#GONE\n"), {}},
    {"exactly 80 columns", Document(std::string(74, 'x')), {}},
    {"no start page",
     "#HELP\n",
     {"text.dta: error: no page \"START\": the reader starts on an empty page [no-start]"}},
    {"no help page", "#START\n", {"text.dta: warning: no page \"HELP\": F1 shows an empty page [no-help]"}},
    {"missing target",
     Document("{x\\NOWHERE1}"),
     {"text.dta:2:14: error: link target \"NOWHERE1\" names no page [missing-page]"}},
    {"target that names no page once cut",
     Document("{x\\ELSEWHERE}"),
     {"text.dta:2:14: error: link target \"ELSEWHERE\", cut to \"ELSEWHER\", names no page [missing-page]"}},
    {"target that names a page once cut", Document("{x\\GONEFARAWAY}", "#GONEFARA\n"), {}},
    {"empty target",
     Document("{x\\}"),
     {"text.dta:2:14: error: link target \"\" names no page [missing-page]"}},
    {"two pages of one name",
     Document("", "#HELP again\n"),
     {"text.dta:5:1: warning: page \"HELP\" is also at line 3: only that first one can be reached "
      "[duplicate-page]"}},
    {"long page name",
     Document("{x\\LONGNAME}", "#LONGNAMES\n"),
     {"text.dta:5:10: warning: page name \"LONGNAMES\" is longer than 8 characters: the reader names the "
      "page \"LONGNAME\" [long-page-name]"}},
    {"pages reached only through an unreachable one",
     Document("", "#LOST\n {x\\ALSO}\n#ALSO\n"),
     {"text.dta:5:1: warning: no chain of links from \"START\" or \"HELP\" reaches page \"LOST\" "
      "[unreachable]",
      "text.dta:7:1: warning: no chain of links from \"START\" or \"HELP\" reaches page \"ALSO\" "
      "[unreachable]"}},
    {"text past the screen", Document(std::string(75, 'x')), {"text.dta:2:88: warning: " + Cut}},
    // The link cursor still reaches a link past the screen, so its page counts as reached.
    {"link past the screen",
     Document(std::string(74, 'x') + "{x\\GONE}", "#GONE\n"),
     {"text.dta:2:88: warning: link label starts at screen column 81: it is never drawn and cannot be "
      "clicked "
      "[link-past-screen]",
      "text.dta:2:89: warning: " + Cut}},
    // The reader keeps 255 characters: the hidden span is not closed within them, and the link after it is
    // lost with the rest of the line.
    {"long line",
     Document("\\" + std::string(250, 'y') + "} {x\\GONE}", "#GONE\n"),
     {"text.dta:2:256: warning: line of 274 characters: the reader keeps the first 255 [long-line]",
      "text.dta:5:1: warning: no chain of links from \"START\" or \"HELP\" reaches page \"GONE\" "
      "[unreachable]"}},
    {"line of exactly 255 characters", Document("\\" + std::string(240, 'y') + "}"), {}},
    {"empty label",
     Document("{\\HELP}"),
     {"text.dta:2:14: warning: link to \"HELP\" has an empty label: a double-click cannot hit it "
      "[empty-label]"}},
    {"undefined colour",
     Document("^Ox"),
     {"text.dta:2:14: warning: colour code \"^O\" chooses no text colour: what the text looks like is "
      "undefined [undefined-color]"}},
    {"undefined colour written with a brace",
     Document("{1x"),
     {"text.dta:2:14: warning: colour code \"{1\" chooses no text colour: what the text looks like is "
      "undefined [undefined-color]"}},
    {"green on green",
     Document("^b x"),
     {"text.dta:2:14: warning: colour code \"^b\" gives the text the colour of its background: the text "
      "after it cannot be seen [invisible-text]"}},
    {"green bar of blanks", Document("^b    ^G"), {}},
    {"black on black after a hidden span",
     "#START\n\\note} x {Help\\HELP}\n#HELP\n {Start\\START}\n",
     {"text.dta:2:1: warning: this hidden span brings back the colours saved at a link's opening, black on "
      "black with no link before it: the text after it cannot be seen [invisible-text]"}},
    {"colours brought back by a link's end", Document("\\note} x"), {}},
    {"green on green brought back by a link's end",
     Document("^b {x\\HELP} x"),
     {"text.dta:2:14: warning: colour code \"^b\" gives the text the colour of its background: the text "
      "after it cannot be seen [invisible-text]"}},
    {"UTF-8",
     Document("K\xC3\xB6sz\xC3\xB6n\xC3\xBCnk"),
     {"text.dta:2:15: warning: the document looks like UTF-8 rather than code page 852 (first here): "
      "convert it with \"folianta-tool import\" [looks-utf8]"}},
    {"code page 852", Document("K\x94sz\x94n\x81nk \xC4\xC4\xB3"), {}},
    // Capitals, which the encoded form holds too: "„ÁRVÍZTŰRŐ FÚRÓGÉP”" and "ÓRA ÉS ŐR". The quotes are no
    // letters in code page 852, Á, Í, Ű, Ú and É are box drawing there, Ő and Ó are not.
    {"Windows-1250",
     Document("\x84\xC1RV\xCDZT\xDBR\xD5 F\xDAR\xD3G\xC9P\x94"),
     {"text.dta:2:23: warning: the document looks like Windows-1250 text rather than code page 852 (first "
      "here): convert it with \"folianta-tool import --from windows-1250\" [looks-latin2]"}},
    {"ISO-8859-2",
     Document("\xD3RA \xC9S \xD5R"),
     {"text.dta:2:14: warning: the document looks like ISO-8859-2 text rather than code page 852 (first "
      "here): convert it with \"folianta-tool import --from iso-8859-2\" [looks-latin2]"}},
    {"not encodable",
     Document("\xD6r\xD6k \x09", ""),
     {"text.dta:2:14: error: U+00CD '\xC3\x8D' cannot be stored in the encoded form [not-encodable]",
      "text.dta:2:16: error: U+00CD '\xC3\x8D' cannot be stored in the encoded form [not-encodable]",
      "text.dta:2:19: error: the control character U+0009 cannot be stored in the encoded form "
      "[not-encodable]"},
     true},
};

class CheckTest : public testing::Test {
protected:
    TTempDir dir;
    TInDirectory here{dir.Path()};
};

TEST_F(CheckTest, EachFaultGivesItsLines) {
    for (const TFault& fault : Faults) {
        SCOPED_TRACE(fault.Name);
        WriteFile("text.dta", fault.Document);
        EXPECT_EQ(Check("text.dta", {fault.Encodable}), fault.Expected);
    }
}

// An encoded document is checked in its text: the same findings, at the same lines and columns.
TEST_F(CheckTest, EncodedDocumentGivesTheSameFindings) {
    for (const TFault& fault : Faults) {
        if (fault.Encodable) continue;
        SCOPED_TRACE(fault.Name);
        WriteFile("text.dta", EncodeDocument(fault.Document));
        EXPECT_EQ(Check("text.dta"), fault.Expected);
    }
}

struct TRun {
    int ExitCode;
    std::string Output;
    std::string Errors;
};

TRun RunTool(const std::string& arguments) {
    std::string command = "'" FOLIANTA_TOOL "' " + arguments + " >stdout 2>stderr";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("stdout"), ReadFile("stderr")};
}

TEST_F(CheckTest, CommandExitsByWhatItFound) {
    WriteFile("text.dta", Document(""));
    TRun clean = RunTool("check");
    EXPECT_EQ(clean.ExitCode, 0);
    EXPECT_EQ(clean.Output, "");
    EXPECT_EQ(clean.Errors, "text.dta: 2 pages, 2 links, 0 errors, 0 warnings\n");

    WriteFile("faulty.dta", Document("{x\\NOWHERE} ^bx"));
    TRun faulty = RunTool("check -d faulty.dta");
    EXPECT_EQ(faulty.ExitCode, 1);
    EXPECT_EQ(faulty.Output,
              "faulty.dta:2:14: error: link target \"NOWHERE\" names no page [missing-page]\n"
              "faulty.dta:2:26: warning: colour code \"^b\" gives the text the colour of its background: the "
              "text after it cannot be seen [invisible-text]\n");
    EXPECT_EQ(faulty.Errors, "faulty.dta: 2 pages, 3 links, 1 error, 1 warning\n");

    EXPECT_EQ(RunTool("check -d missing.dta").ExitCode, 2);
    EXPECT_EQ(RunTool("check text.dta").ExitCode, 2);
}

// The document is saved anew while it is checked, after its pages were scanned (the findings about the
// whole document come between the two readings): the check stops with a message, whatever the new
// headers are, instead of reading its page tables past their end.
TEST_F(CheckTest, DocumentChangedBetweenReadingsStops) {
    const std::string replacements[] = {"#A\n#B\n#C\n#D\n", "#B\n", "", "#HELP\n#START\n"};
    for (const std::string& replacement : replacements) {
        SCOPED_TRACE(replacement);
        WriteFile("text.dta", "#A\n#B\n");
        bool saved = false;
        auto saveOnce = [&](const TFinding&) {
            if (!std::exchange(saved, true)) WriteFile("text.dta", replacement);
        };
        EXPECT_THROW(CheckDocument("text.dta", {}, saveOnce), TFileError);
    }
}

// The demo is clean: every link leads to a page, every page is reached, and all its text shows.
TEST_F(CheckTest, DemoIsClean) {
    for (const std::string document : {FOLIANTA_DEMO_DTA, FOLIANTA_DEMO_ENCODED_DTA}) {
        SCOPED_TRACE(document);
        TRun run = RunTool("check --encodable -d '" + document + "'");
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Output, "");
        EXPECT_THAT(run.Errors, testing::EndsWith(" links, 0 errors, 0 warnings\n"));
    }
}

}  // namespace
