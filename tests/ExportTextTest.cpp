// The folianta-tool commands that show a document's text: "export text", "show" and "search", run as
// programs on a small document with every kind of markup.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/Encoder.h"
#include "tools/Search.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The document's lines in UTF-8, stored in code page 852.
std::string Document(std::initializer_list<std::string_view> lines) {
    std::string bytes;
    for (std::string_view line : lines) bytes += CodePage852FromUtf8(line) + "\r\n";
    return bytes;
}

const std::string Sample = Document({
    "#START Címlap",
    "^DSzínes ^asor, {Első\\ELSO} és {második\\MASODIK} hivatkozás",
    "rejtett\\ szöveg} marad, {üres\\} cél, a^^b {c",
    "{A\\HOSSZU_NEV} " + std::string(90, 'x'),
    "",
    "#URES",
    "#VEGE több szó",
    "{címke\\ELSO}",
});

const std::string NoColorUnset = "env -u NO_COLOR";
const std::string NoColorSet = "NO_COLOR=1";

class TextTool : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "folianta-text-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ / "text.dta", std::ios::binary) << Sample;
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct TRun {
        int ExitCode;
        std::string Errors;
        std::string Output;
    };

    // Runs the tool in the test's directory; environment is put before the command, as a shell takes it.
    TRun Run(const std::string& arguments, const std::string& environment = "") {
        std::string command = "cd '" + dir_.string() + "' && " + environment + " '" FOLIANTA_TOOL "' " +
                              arguments + " >stdout 2>stderr";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir_ / "stderr"),
                ReadFile(dir_ / "stdout")};
    }

    // Runs the tool on a terminal of its own (util-linux "script") in the environment, and gives its output
    // as the terminal shows it.
    std::string RunOnTerminal(const std::string& arguments, const std::string& environment) {
        std::string command = "cd '" + dir_.string() + "' && script -qec \"" + environment +
                              " '" FOLIANTA_TOOL "' " + arguments + "\" /dev/null >stdout 2>stderr";
        std::system(command.c_str());
        return ReadFile(dir_ / "stdout");
    }

    fs::path dir_;
};

const std::string SampleText =
    "#START\n"
    "Színes sor, Első és második hivatkozás\n"
    "rejtett marad, üres cél, ab \n"
    "A " +
    std::string(78, 'x') +
    "\n"
    "\n"
    "#URES\n"
    "#VEGE\n"
    "címke\n";

TEST_F(TextTool, ExportsTheTextTheReaderShows) {
    TRun run = Run("export text out.txt");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Errors, "");
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), SampleText);

    // Every link's target after its label: an empty one too, and a long one cut as link following cuts it.
    Run("export text --links links.txt");
    EXPECT_EQ(ReadFile(dir_ / "links.txt"),
              "#START\n"
              "Színes sor, Első [ELSO] és második [MASODIK] hivatkozás\n"
              "rejtett marad, üres [] cél, ab \n"
              "A [HOSSZU_N] " +
                  std::string(78, 'x') +
                  "\n"
                  "\n"
                  "#URES\n"
                  "#VEGE\n"
                  "címke [ELSO]\n");

    // The encoded form of the document gives the same text.
    fs::create_directory(dir_ / "encoded");
    std::ofstream(dir_ / "encoded" / "text.dta", std::ios::binary) << EncodeDocument(Sample);
    EXPECT_EQ(Run("export text -d encoded/text.dta encoded.txt").ExitCode, 0);
    EXPECT_EQ(ReadFile(dir_ / "encoded.txt"), SampleText);

    // As the reader reads them: no text before the first header (only an encoded document can hold any),
    // and nothing of a line past its 255th character, here the "}" of a hidden span and what follows it.
    std::ofstream(dir_ / "encoded" / "text.dta", std::ios::binary)
        << EncodeDocument("lead\r\n#A\r\nab\\" + std::string(260, 'x') + "}after\r\n");
    EXPECT_EQ(Run("export text -d encoded/text.dta cut.txt").ExitCode, 0);
    EXPECT_EQ(ReadFile(dir_ / "cut.txt"), "#A\nab\n");
}

TEST_F(TextTool, ShowsAPageAsTheScreenDoes) {
    TRun plain = Run("show START");
    EXPECT_EQ(plain.ExitCode, 0);
    EXPECT_EQ(plain.Output, SampleText.substr(7, SampleText.find("#URES") - 7));

    // In colour: codes set the text colour (^D red, ^a blue on green), the first link is selected
    // (white on blue) and the others are yellow; every row fills 80 columns and ends in a reset.
    std::string colored = Run("show START --color=always").Output;
    const std::string row1 = colored.substr(0, colored.find('\n') + 1);
    EXPECT_EQ(row1,
              "\x1B[0;31;40mSzínes \x1B[0;34;42msor, \x1B[0;97;44mElső\x1B[0;34;42m és \x1B[0;93;42mmásodik"
              "\x1B[0;34;42m hivatkozás\x1B[0;37;40m" +
                  std::string(42, ' ') + "\x1B[0m\n");
    EXPECT_EQ(std::count(colored.begin(), colored.end(), '\n'), 4);
    EXPECT_EQ(Run("show START --color=always", "NO_COLOR=1").Output, colored);

    // Auto: colour on a terminal, none with NO_COLOR.
    EXPECT_NE(RunOnTerminal("show START", NoColorUnset).find("\x1B[0;97;44mElső"), std::string::npos);
    EXPECT_EQ(RunOnTerminal("show START", NoColorSet).find('\x1B'), std::string::npos);
    // NO_COLOR counts only with a value.
    EXPECT_NE(RunOnTerminal("show START", "NO_COLOR=").find("\x1B[0;97;44mElső"), std::string::npos);

    EXPECT_EQ(Run("show URES").Output, "");
}

TEST_F(TextTool, SearchesLikeGrep) {
    TRun found = Run("search HIVATKOZÁS");
    EXPECT_EQ(found.ExitCode, 0);
    EXPECT_EQ(found.Output, "START:1: Színes sor, Első és második hivatkozás\n");
    EXPECT_EQ(Run("search --fold-accents hivatkozas").Output, found.Output);
    EXPECT_EQ(Run("search -s HIVATKOZÁS").ExitCode, 1);

    EXPECT_EQ(Run("search --color=always cél").Output,
              "START:2: rejtett marad, üres \x1B[1;31mcél\x1B[0m, ab \n");
    EXPECT_NE(RunOnTerminal("search cél", NoColorUnset).find("\x1B[1;31mcél"), std::string::npos);
    EXPECT_EQ(RunOnTerminal("search cél", NoColorSet).find('\x1B'), std::string::npos);
}

struct TFailure {
    const char* Arguments;
    int ExitCode;
    const char* Errors;
};

TEST_F(TextTool, FailuresReportAndExit) {
    const TFailure cases[] = {
        {"show NINCS", 1, "folianta-tool: no page \"NINCS\"\n"},
        {"show STARTXXXX", 1,
         "folianta-tool: no page \"STARTXXXX\" (a link keeps its first 8 characters, \"STARTXXX\")\n"},
        {"show START -d missing.dta", 1, "folianta-tool: cannot read missing.dta: File not found\n"},
        {"export text -d missing.dta out.txt", 1, "folianta-tool: cannot read missing.dta: File not found\n"},
        {"export text out/none.txt", 1, "folianta-tool: cannot write out/none.txt: File not found\n"},
        {"search nincs", 1, ""},
        {"search x -d missing.dta", 2, "folianta-tool: cannot read missing.dta: File not found\n"},
        {"search ''", 2, "folianta-tool: the pattern is empty\n"},
        {"search õ", 2, "folianta-tool: \"õ\" is no character of code page 852\n"},
        {"search", 2,
         "folianta-tool: PATTERN is required\nTry 'folianta-tool search --help' for more information.\n"},
        {"search --color=blue x", 2,
         "folianta-tool: --color: blue not in {auto,always,never}\n"
         "Try 'folianta-tool search --help' for more information.\n"},
    };
    for (const TFailure& c : cases) {
        SCOPED_TRACE(c.Arguments);
        TRun run = Run(c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(run.Errors, c.Errors);
        EXPECT_EQ(run.Output, "");
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
}

}  // namespace
