#include "store/EndingSignals.h"

#include <pthread.h>

#include "store/PendingFile.h"

namespace {

// Only async-signal-safe calls. The signal is blocked while its handler runs: it is raised again under
// its default action and unblocked, so it ends the program at once, also when this handler runs chained
// from another one.
extern "C" void EndBySignal(int signal) {
    RemovePendingFiles();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    sigset_t raised;
    sigemptyset(&raised);
    sigaddset(&raised, signal);
    sigprocmask(SIG_UNBLOCK, &raised, nullptr);
}

}  // namespace

sigset_t EndingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : EndingSignals) sigaddset(&set, signal);
    return set;
}

void InstallTerminationHandlers() {
    struct sigaction action {};
    action.sa_handler = EndBySignal;
    action.sa_mask = EndingSignalSet();
    for (int signal : EndingSignals) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

THeldSignals::THeldSignals() {
    sigset_t held = EndingSignalSet();
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

THeldSignals::~THeldSignals() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
