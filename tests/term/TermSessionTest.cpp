// The terminal is left as it was found however the program ends: by a signal from outside, by one of its
// own faults, and not at all by a signal it was told to ignore.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "store/EndingSignals.h"
#include "vcl/TermSession.h"

namespace {

struct TPty {
    int Master = -1;
    int Slave = -1;
    TPty() {
        if (::openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    }
    ~TPty() {
        ::close(Master);
        ::close(Slave);
    }
    // What the program wrote to the terminal so far.
    std::string Written() const {
        std::string bytes;
        char buffer[256];
        for (;;) {
            pollfd ready{Master, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0) break;
            ssize_t n = ::read(Master, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }
    bool Canonical() const {
        termios settings;
        return ::tcgetattr(Slave, &settings) == 0 && (settings.c_lflag & ICANON) && (settings.c_lflag & ECHO);
    }
};

// A child that begins a session on the terminal (after InstallTerminationHandlers, as the reader does)
// and receives the signal; how it ended: the signal, or minus its exit code.
int SessionEndedBy(const TPty& pty, int signal, bool ignoredAtStart) {
    pid_t pid = ::fork();
    if (pid == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The test itself may run with the signal ignored (a background job of a script ignores SIGINT).
        ::signal(signal, ignoredAtStart ? SIG_IGN : SIG_DFL);
        InstallTerminationHandlers();
        if (!BeginTermSession(pty.Slave, pty.Slave, {"<enter>", "<leave>"}, -1)) _exit(2);
        ::raise(signal);
        EndTermSession();
        _exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

TEST(TermSession, EveryEndingLeavesTheTerminalAsFound) {
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGBUS, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signal));
        TPty pty;
        ASSERT_TRUE(pty.Canonical());
        EXPECT_EQ(SessionEndedBy(pty, signal, false), signal);
        EXPECT_EQ(pty.Written(), "<enter><leave>");
        EXPECT_TRUE(pty.Canonical());
    }
}

// nohup ignores SIGHUP for the program: the session goes on, and ends when the program does.
TEST(TermSession, ASignalIgnoredAtStartStaysIgnored) {
    TPty pty;
    EXPECT_EQ(SessionEndedBy(pty, SIGHUP, true), -3);
    EXPECT_EQ(pty.Written(), "<enter><leave>");
    EXPECT_TRUE(pty.Canonical());
}

}  // namespace
