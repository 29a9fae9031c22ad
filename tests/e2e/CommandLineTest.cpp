// The reader's command line: a folder or a document named as the operand, a document that cannot be
// read (its full path on standard error beside the error box), and the options that answer without a
// window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/Files.h"
#include "tests/e2e/ReaderFixture.h"

namespace e2e {
namespace {

// The window's client rectangle before start-up sizes it for the font, as a reader without its document
// keeps it.
constexpr TGeometry DesignedClient{3 + 4, 11 + 27, 526, 402};

class CommandLine : public ReaderTest {
protected:
    // Starts the reader in the working directory with these arguments; waits for its window.
    void StartIn(const TTempDir& workDir, const std::vector<std::string>& arguments) {
        reader = x.Start(FOLIANTA_BIN, workDir.Path().string(), {}, arguments);
        window = x.FindWindow("Folianta", ReaderTimeout);
        ASSERT_NE(window, 0u) << reader->Stderr();
    }
    // The coded page of that colour on screen, from its first line.
    bool ShowsPage(std::uint32_t color) {
        return WaitForScreen([color](const TTextScreen& screen) {
            return screen.ShowsStatusLine() && screen.LineAt(0, color) == 0 && screen.LineAt(1, color) == 1;
        });
    }
    void Close() {
        x.RequestClose(window);
        EXPECT_EQ(reader->WaitExit(ReaderTimeout), 0);
    }

    TTempDir elsewhere;
};

TEST_F(CommandLine, AFolderIsReadByItsTextDta) {
    WriteFile(dir / "text.dta", CodedPage("START", 'L', 3));
    WriteFile(elsewhere / "text.dta", CodedPage("START", 'J', 3));
    ASSERT_NO_FATAL_FAILURE(StartIn(elsewhere, {dir.Path().string()}));
    EXPECT_TRUE(ShowsPage(rgb::LightRed)) << reader->Stderr();
    EXPECT_TRUE(std::filesystem::exists(dir / "text.idx"))
        << "the index is kept beside the folder's document";
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "text.idx"))
        << "nothing is written in the working directory";
    Close();
    EXPECT_EQ(reader->Stderr(), "");
}

TEST_F(CommandLine, ADocumentIsReadWhateverItsName) {
    WriteFile(dir / "text.dta", CodedPage("START", 'L', 3));
    WriteFile(dir / "story.dta", CodedPage("START", 'M', 3));
    ASSERT_NO_FATAL_FAILURE(StartIn(dir, {"story.dta"}));
    EXPECT_TRUE(ShowsPage(rgb::LightMagenta)) << reader->Stderr();
    Close();
    EXPECT_EQ(reader->Stderr(), "");
}

TEST_F(CommandLine, ADocumentThatCannotBeReadIsNamedInFullBesideTheErrorBox) {
    std::filesystem::create_directory(dir / "empty folder");
    ASSERT_EQ(mkfifo((dir / "pipe.dta").c_str(), 0600), 0);
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Named;   // the path standard error names
        std::string Error;   // the error box's text
        std::string Detail;  // what standard error adds to it
        std::string Hint = "";
    };
    const std::string hint = "folianta: name a document or its folder: folianta [DOCUMENT | FOLDER]\n";
    const TCase cases[] = {
        {{"missing.dta"}, dir / "missing.dta", "File not found", ""},
        {{"empty folder"}, dir / "empty folder/text.dta", "File not found", ""},
        {{"./pipe.dta"}, dir / "pipe.dta", "File access denied", " (a FIFO, not a regular file)"},
        {{}, dir / "text.dta", "File not found", "", hint},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Named);
        ASSERT_NO_FATAL_FAILURE(StartIn(dir, c.Arguments));
        std::string expected = "folianta: cannot read " + c.Named + ": " + c.Error + c.Detail + ".\n" +
                               c.Hint + "error: " + c.Error + ".\n";
        EXPECT_TRUE(WaitUntil([&] { return reader->Stderr() == expected; }, ReaderTimeout))
            << "stderr: " << reader->Stderr();
        EXPECT_EQ(x.Geometry(window), DesignedClient) << "the window of designed size, with no document";
        Close();
    }
}

// Without a display a window could not open: these answer without trying.
TEST(CommandLineOptions, AnswerWithoutAWindowAndExitWithTheirStatus) {
    struct TCase {
        std::vector<std::string> Arguments;
        int Exit;
        std::string Stdout;  // its beginning
        std::string Stderr;
    };
    const std::string tryHelp = "Try 'folianta --help' for more information.\n";
    const TCase cases[] = {
        {{"--help"}, 0, "Usage: folianta [OPTION]... [DOCUMENT | FOLDER]\n", ""},
        {{"-h", "missing.dta"}, 0, "Usage: folianta", ""},
        {{"--version"}, 0, "folianta " FOLIANTA_VERSION "\n", ""},
        {{"--frobnicate"}, 2, "", "folianta: unknown option '--frobnicate'\n" + tryHelp},
        {{"--version=2"}, 2, "", "folianta: option '--version' takes no value\n" + tryHelp},
        {{"a.dta", "b.dta"}, 2, "", "folianta: more than one document: 'a.dta' and 'b.dta'\n" + tryHelp},
    };
    TTempDir dir;
    const std::map<std::string, std::string> noDisplay{
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments[0]);
        TProcess reader(FOLIANTA_BIN, dir.Path().string(), noDisplay, c.Arguments);
        EXPECT_EQ(reader.WaitExit(ReaderTimeout), c.Exit);
        EXPECT_EQ(reader.Stdout().substr(0, c.Stdout.size()), c.Stdout);
        if (c.Stdout.empty()) {
            EXPECT_EQ(reader.Stdout(), "");
        }
        EXPECT_EQ(reader.Stderr(), c.Stderr);
    }
}

// An answer that cannot be written (standard output on a full disk) is a failure that says so.
TEST(CommandLineOptions, AnAnswerThatCannotBeWrittenIsAFailure) {
    TTempDir dir;
    TProcess reader("/bin/sh", dir.Path().string(), {{"DISPLAY", ""}},
                    {"-c", "exec '" FOLIANTA_BIN "' --help >/dev/full"});
    EXPECT_EQ(reader.WaitExit(ReaderTimeout), 1);
    EXPECT_EQ(reader.Stderr(), "folianta: cannot write standard output\n");
}

}  // namespace
}  // namespace e2e
