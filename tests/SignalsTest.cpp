// The ending signals end the program by their default action and remove the temporary files and folders
// being written, also when another handler installed later calls them; one ignored when the program
// started stays ignored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Fixture.h"
#include "store/EndingSignals.h"
#include "store/PendingFile.h"

namespace {

struct sigaction Previous;

// A handler of a backend installed after the program's: it does its own work, then calls the previous one.
extern "C" void ChainingHandler(int signal) {
    write(STDERR_FILENO, "", 0);
    Previous.sa_handler(signal);
}

enum class THandling { Plain, Chained, IgnoredAtStart };

// Runs a child that writes a pending file and a pending folder with a file in it, and receives the
// signal; returns how it ended: the signal, or minus its exit code.
int EndedBy(int signal, const std::string& folder, THandling handling) {
    pid_t pid = fork();
    if (pid == 0) {
        // As a program starts from a shell: the test itself may run with the signal ignored (a background
        // job of a script ignores SIGINT and SIGQUIT).
        ::signal(signal, handling == THandling::IgnoredAtStart ? SIG_IGN : SIG_DFL);
        InstallTerminationHandlers();
        if (handling == THandling::Chained) {
            struct sigaction action {};
            action.sa_handler = ChainingHandler;
            sigaction(signal, &action, &Previous);
        }
        std::optional<TPendingFile> file;
        std::optional<TPendingFolder> site;
        try {
            file.emplace(folder + "/text.idx", 0644);
            site.emplace(folder + "/site");
            WriteFile(site->Name() + "/index.html", "page");
        } catch (...) {
            _exit(2);
        }
        raise(signal);
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

TEST(Signals, EndTheProgramAndLeaveNoTemporaryFile) {
    TTempDir dir;
    for (THandling handling : {THandling::Plain, THandling::Chained})
        for (int signal : EndingSignals) {
            EXPECT_EQ(EndedBy(signal, dir.Path(), handling), signal) << strsignal(signal);
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << strsignal(signal);
        }
}

// nohup, or a service manager, ignores SIGHUP for the program: it goes on, and its files are its own to
// remove as it ends (here by the destructors at the end of the child's scope, which _exit skips).
TEST(Signals, OneIgnoredAtStartStaysIgnored) {
    TTempDir dir;
    EXPECT_EQ(EndedBy(SIGHUP, dir.Path(), THandling::IgnoredAtStart), -3);
}

// Temporary names are hidden beside their target.
TEST(PendingFiles, NamesAreHiddenBesideTheirTarget) {
    EXPECT_EQ(TemporaryPatternFor("dir/text.idx"), "dir/.text.idx.XXXXXX");
    EXPECT_EQ(TemporaryPatternFor("site/"), ".site.XXXXXX");
    EXPECT_EQ(TemporaryPatternFor("/a/b/site/"), "/a/b/.site.XXXXXX");
    EXPECT_EQ(TemporaryPatternFor("out.dta"), ".out.dta.XXXXXX");
}

}  // namespace
