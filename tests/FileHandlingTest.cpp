// The files of a user's folder as the tool's commands and the reader leave them: a replaced file keeps its
// permissions and owner, a new one follows the umask, an index is no more readable than its document; a
// signal leaves no temporary file behind, and one ignored at start stays ignored; a write that fails is a
// failure, also on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/Files.h"
#include "tests/Missing.h"

namespace {

namespace fs = std::filesystem;

struct TRun {
    int ExitCode;
    std::string Errors;
};

// Runs a shell command line in directory, the tool's path standing for "tool", with its standard error
// kept; standard output goes where the command line sends it (to /dev/null unless it says).
TRun Shell(const fs::path& directory, const std::string& line) {
    fs::path errors = directory / ".stderr";
    std::string command = "cd '" + directory.string() +
                          "' && tool='" FOLIANTA_TOOL "' && exec >/dev/null 2>'" + errors.string() + "' && " +
                          line;
    int status = std::system(command.c_str());
    TRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errors)};
    fs::remove(errors);
    return run;
}

std::string Octal(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%03o", value);
    return text;
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

const std::string Document =
    "#START\nA \xA0rv\xA1zt\x8Er t\x81k\x94rf\xA3r\xA2g\x82p {page\\NEXT}\n#NEXT\nnext\n";

// Every command that replaces a file: the permissions of the file it replaces stay, and its owner; a new
// file gets 0666 less the umask.
TEST(FileHandling, ReplacedFilesKeepTheirModeAndOwner) {
    const struct {
        mode_t Umask;
        int Existing;  // the mode of the file replaced; -1: there is none
        mode_t Expected;
    } cases[] = {
        {022, -1, 0644},   {077, -1, 0600},   {002, -1, 0664},
        {022, 0600, 0600}, {077, 0640, 0640}, {022, 0755, 0755},
    };
    const char* writers[] = {"encode text.dta out.dta", "import source.txt out.dta", "export source out.dta",
                             "export text out.dta"};
    const bool root = ::geteuid() == 0;
    for (const char* writer : writers)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(writer) + ", umask " + std::to_string(c.Umask) + ", mode " +
                         Octal(c.Existing));
            TTempDir dir;
            WriteFile(dir / "text.dta", Document);
            ASSERT_EQ(Shell(dir.Path(), "\"$tool\" export source source.txt").ExitCode, 0);
            if (c.Existing >= 0) {
                WriteFile(dir / "out.dta", "old");
                ASSERT_EQ(::chmod((dir / "out.dta").c_str(), c.Existing), 0);
                // Another user's file, replaced by root, stays that user's.
                if (root) {
                    ASSERT_EQ(::chown((dir / "out.dta").c_str(), 1234, 5678), 0);
                }
            }
            TRun run = Shell(dir.Path(), "umask " + Octal(c.Umask) + " && \"$tool\" " + writer);
            ASSERT_EQ(run.ExitCode, 0) << run.Errors;
            EXPECT_EQ(ModeOf(dir / "out.dta"), c.Expected);
            struct stat info {};
            ASSERT_EQ(::stat((dir / "out.dta").c_str(), &info), 0);
            if (c.Existing >= 0 && root) {
                EXPECT_EQ(info.st_uid, 1234u);
                EXPECT_EQ(info.st_gid, 5678u);
            }
        }
}

// The index names the pages of its document: it is readable by those who may read the document, never by
// more, whoever writes it and whatever index it replaces.
TEST(FileHandling, AnIndexGrantsNoReadingItsDocumentDoesNot) {
    const struct {
        mode_t Umask;
        mode_t Document;
        int OldIndex;  // -1: none
        mode_t Expected;
    } cases[] = {
        {022, 0644, -1, 0644}, {022, 0600, -1, 0600},   {077, 0644, -1, 0600},
        {022, 0640, -1, 0640}, {022, 0600, 0644, 0600}, {002, 0444, -1, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("umask " + Octal(c.Umask) + ", document " + Octal(c.Document));
        TTempDir dir;
        WriteFile(dir / "text.dta", Document);
        ASSERT_EQ(::chmod((dir / "text.dta").c_str(), c.Document), 0);
        if (c.OldIndex >= 0) {
            WriteFile(dir / "text.idx", "stale");
            ASSERT_EQ(::chmod((dir / "text.idx").c_str(), c.OldIndex), 0);
        }
        TRun run = Shell(dir.Path(), "umask " + Octal(c.Umask) + " && \"$tool\" index");
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        EXPECT_EQ(ModeOf(dir / "text.idx"), c.Expected);
    }
}

// A writer's temporary file and the site's temporary folder are hidden, and go with the signal that ends
// the command; a signal ignored when the command started (nohup) stays ignored, and the command finishes.
class TSignalledTool {
public:
    TSignalledTool(const fs::path& directory, const std::vector<std::string>& arguments, int ignored) {
        pid_ = ::fork();
        if (pid_ == 0) {
            // The test itself may run with a signal ignored (a background job of a script ignores SIGINT and
            // SIGQUIT): the command starts with each as a shell would give it, ignored only where asked.
            for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
                ::signal(signal, signal == ignored ? SIG_IGN : SIG_DFL);
            if (::chdir(directory.c_str()) != 0) _exit(126);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(FOLIANTA_TOOL)};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(FOLIANTA_TOOL, argv.data());
            _exit(127);
        }
    }
    // Waits, within a bound, until path holds a name that begins with prefix; false when the command
    // ended first, or the bound passed.
    bool WaitForName(const fs::path& directory, const std::string& prefix) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!FilesStartingWith(directory, prefix).empty()) return true;
            if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // How the command ended: the signal that ended it, or minus its exit code.
    int Ending() {
        if (pid_ > 0) ::waitpid(pid_, &status_, 0);
        pid_ = -1;
        return WIFSIGNALED(status_) ? WTERMSIG(status_) : -WEXITSTATUS(status_);
    }
    ~TSignalledTool() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// A document large enough that writing it takes a while: a few thousand pages of long lines.
std::string LargeDocument() {
    std::string line = std::string(200, 'x') + " {a link\\P0}\n";
    std::string document;
    for (int page = 0; page < 2000; ++page) {
        document += "#P" + std::to_string(page) + "\n";
        for (int i = 0; i < 100; ++i) document += line;
    }
    return document;
}

TEST(FileHandling, ASignalLeavesNoTemporaryAndAnIgnoredOneIsIgnored) {
    const std::string document = LargeDocument();
    const struct {
        std::vector<std::string> Arguments;
        std::string Temporary;  // the beginning of its name
        std::string Output;
    } writers[] = {
        {{"encode", "text.dta", "out.dta"}, ".out.dta.", "out.dta"},
        {{"export", "text", "out.txt"}, ".out.txt.", "out.txt"},
        {{"export", "html", "site"}, ".site.", "site"},
    };
    const struct {
        int Signal;
        bool Ignored;
    } signals[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
    for (const auto& writer : writers) {
        for (auto [signal, ignored] : signals) {
            SCOPED_TRACE(writer.Arguments[0] + " " + writer.Arguments[1] + ", " + strsignal(signal) +
                         (ignored ? ", ignored at start" : ""));
            TTempDir dir;
            WriteFile(dir / "text.dta", document);
            TSignalledTool tool(dir.Path(), writer.Arguments, ignored ? signal : 0);
            ASSERT_TRUE(tool.WaitForName(dir.Path(), writer.Temporary))
                << "the command ended before its temporary file was seen";
            tool.Signal(signal);
            int ending = tool.Ending();
            EXPECT_TRUE(FilesStartingWith(dir.Path(), ".").empty());
            if (ignored) {
                EXPECT_EQ(ending, 0);
                EXPECT_TRUE(fs::exists(dir / writer.Output));
            } else {
                EXPECT_EQ(ending, signal);
                EXPECT_FALSE(fs::exists(dir / writer.Output));
            }
        }
        if (HasFailure()) return;
    }
}

// Standard output on a full disk: every command that writes there fails and says so, with the exit status
// it gives a failure; check and search answer 2, as grep does.
TEST(FileHandling, AFullDiskIsAFailureForEveryCommand) {
    if (!fs::is_character_file("/dev/full")) FOLIANTA_MISSING("/dev/full, the full disk of Linux");
    const struct {
        const char* Command;
        int ExitCode;
    } cases[] = {
        {"search next", 2},
        {"show START", 1},
        {"check", 2},
        {"index", 1},
        {"export text -", 1},
        {"export source -", 1},
        {"encode text.dta -", 1},
        {"show --help", 1},
        {"lsp <initialize", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        TTempDir dir;
        // A link to a missing page: check has a finding to write.
        WriteFile(dir / "text.dta", Document + "{gone\\MISSING}\n");
        // The language server has an answer to write once a client asks.
        const std::string initialize = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
        WriteFile(dir / "initialize",
                  "Content-Length: " + std::to_string(initialize.size()) + "\r\n\r\n" + initialize);
        TRun run = Shell(dir.Path(), "\"$tool\" " + std::string(c.Command) + " >/dev/full");
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Errors;
        EXPECT_NE(run.Errors.find("cannot write standard output"), std::string::npos) << run.Errors;
        EXPECT_TRUE(FilesStartingWith(dir.Path(), ".").empty());
    }
}

// Standard output that is the input, by a redirection that appends to it, is refused; one that appends to
// another file appends to it, as the shell opened it.
TEST(FileHandling, StandardOutputIsWrittenAsTheShellOpenedIt) {
    TTempDir dir;
    WriteFile(dir / "text.dta", Document);
    TRun own = Shell(dir.Path(), "\"$tool\" encode text.dta - >>text.dta");
    EXPECT_EQ(own.ExitCode, 1);
    EXPECT_NE(own.Errors.find("it is the input"), std::string::npos) << own.Errors;
    EXPECT_EQ(ReadFile(dir / "text.dta"), Document);

    ASSERT_EQ(Shell(dir.Path(), "\"$tool\" export text text.txt").ExitCode, 0);
    const std::string text = ReadFile(dir / "text.txt");
    WriteFile(dir / "log", "kept\n");
    for (const char* output : {"-", "/dev/stdout"}) {
        TRun appended = Shell(dir.Path(), "\"$tool\" export text " + std::string(output) + " >>log");
        EXPECT_EQ(appended.ExitCode, 0) << appended.Errors;
    }
    EXPECT_EQ(ReadFile(dir / "log"), "kept\n" + text + text);
}

}  // namespace
