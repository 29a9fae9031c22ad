// The termination signals end the program by their default action and remove the temporary file being
// written, also when another handler installed later calls them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Fixture.h"
#include "shell/Signals.h"
#include "store/PendingFile.h"

namespace {

struct sigaction Previous;

// A handler of a backend installed after the program's: it does its own work, then calls the previous one.
extern "C" void ChainingHandler(int signal) {
    write(STDERR_FILENO, "", 0);
    Previous.sa_handler(signal);
}

// Runs a child that writes a pending file and receives the signal; returns how it ended.
int EndedBy(int signal, const std::string& pattern, bool chained) {
    pid_t pid = fork();
    if (pid == 0) {
        InstallTerminationHandlers();
        if (chained) {
            struct sigaction action {};
            action.sa_handler = ChainingHandler;
            sigaction(signal, &action, &Previous);
        }
        std::string name = pattern;
        if (CreatePendingFile(name) < 0) _exit(2);
        raise(signal);
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

TEST(Signals, EndTheProgramAndLeaveNoTemporaryFile) {
    TTempDir dir;
    for (bool chained : {false, true})
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            EXPECT_EQ(EndedBy(signal, dir / "text.idx.XXXXXX", chained), signal) << strsignal(signal);
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << strsignal(signal);
        }
}

}  // namespace
