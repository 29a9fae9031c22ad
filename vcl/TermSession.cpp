#include "vcl/TermSession.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "store/EndingSignals.h"
#include "store/FileIo.h"

namespace {

// What the handlers need, kept where a signal handler may read it: fixed buffers, no allocation.
constexpr std::size_t MaxModes = 1024;
struct TSession {
    int In = -1;
    int Out = -1;
    int Wake = -1;
    termios Saved{};
    termios Raw{};
    char Enter[MaxModes];
    std::size_t EnterLength = 0;
    char Leave[MaxModes];
    std::size_t LeaveLength = 0;
};
TSession Session;
volatile sig_atomic_t Active = 0;

// The program's own faults end it too, and leave the terminal as it was found all the same.
constexpr int FaultSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};
struct sigaction Previous[NSIG];
struct sigaction PreviousSuspend, PreviousWinch;

// The flag goes only once the terminal is restored: a signal that comes meanwhile restores it again,
// which does no harm, rather than not at all.
void Leave() {
    if (!Active) return;
    WriteAll(Session.Out, Session.Leave, Session.LeaveLength);
    tcsetattr(Session.In, TCSADRAIN, &Session.Saved);
    Active = 0;
}

// Each signal a handler of the session's is installed for.
template <typename TAction>
void ForEachHandledSignal(TAction action) {
    for (int signal : EndingSignals) action(signal);
    for (int signal : FaultSignals) action(signal);
}

void Enter() {
    tcsetattr(Session.In, TCSADRAIN, &Session.Raw);
    WriteAll(Session.Out, Session.Enter, Session.EnterLength);
    Active = 1;
}

void Wake() {
    char byte = 1;
    if (Session.Wake >= 0) (void)!write(Session.Wake, &byte, 1);
}

// The terminal first, then what was there before: the earlier handler, or the default action, which
// the signal takes once this handler returns.
void OnEndingSignal(int signal, siginfo_t* info, void* context) {
    int saved = errno;
    Leave();
    const struct sigaction& previous = Previous[signal];
    sigaction(signal, &previous, nullptr);
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
        raise(signal);
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    }
    errno = saved;
}

// Ctrl+Z: the terminal as found while the program is stopped, the reader's modes again when it goes on.
void OnSuspend(int) {
    int saved = errno;
    Leave();
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Stopped here until continued.
    struct sigaction again {};
    again.sa_handler = OnSuspend;
    sigemptyset(&again.sa_mask);
    sigaction(SIGTSTP, &again, nullptr);
    Enter();
    Wake();
    errno = saved;
}

void OnResize(int) {
    int saved = errno;
    Wake();
    errno = saved;
}

bool CopyModes(char* into, std::size_t& length, const std::string& modes) {
    if (modes.size() > MaxModes) return false;
    std::memcpy(into, modes.data(), modes.size());
    length = modes.size();
    return true;
}

void Install(int signal, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, previous);
}

}  // namespace

bool BeginTermSession(int in, int out, const TTermModes& modes, int wakeFd) {
    if (Active || tcgetattr(in, &Session.Saved) != 0) return false;
    if (!CopyModes(Session.Enter, Session.EnterLength, modes.Enter) ||
        !CopyModes(Session.Leave, Session.LeaveLength, modes.Leave))
        return false;
    Session.In = in;
    Session.Out = out;
    Session.Wake = wakeFd;
    Session.Raw = Session.Saved;
    Session.Raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    Session.Raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    Session.Raw.c_cc[VMIN] = 1;
    Session.Raw.c_cc[VTIME] = 0;

    // While one handler restores the terminal, the others wait.
    struct sigaction action {};
    action.sa_sigaction = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    ForEachHandledSignal([&](int signal) { sigaddset(&action.sa_mask, signal); });
    action.sa_flags = SA_SIGINFO;
    ForEachHandledSignal([&](int signal) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        // A signal the program was told to ignore (nohup) stays ignored.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) {
            Previous[signal] = current;
            return;
        }
        sigaction(signal, &action, &Previous[signal]);
    });
    // Without job control the parent ignores the stop keys, and a stopped reader could not go on.
    sigaction(SIGTSTP, nullptr, &PreviousSuspend);
    if (PreviousSuspend.sa_handler != SIG_IGN) Install(SIGTSTP, OnSuspend, &PreviousSuspend);
    Install(SIGWINCH, OnResize, &PreviousWinch);
    static bool atExit = false;
    if (!atExit) atExit = std::atexit(Leave) == 0;
    Enter();
    return true;
}

void EndTermSession() {
    {
        THeldSignals held;
        Leave();
    }
    ForEachHandledSignal([](int signal) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnEndingSignal)
            sigaction(signal, &Previous[signal], nullptr);
    });
    sigaction(SIGTSTP, &PreviousSuspend, nullptr);
    sigaction(SIGWINCH, &PreviousWinch, nullptr);
}
