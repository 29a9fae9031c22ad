#include "shell/Signals.h"

#include <signal.h>

#include "store/PendingFile.h"

namespace {

constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe calls. The signal is blocked while its handler runs: it is raised again under
// its default action and unblocked, so it ends the program at once, also when this handler runs chained
// from another one.
extern "C" void EndBySignal(int signal) {
    RemovePendingFile();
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

void InstallTerminationHandlers() {
    struct sigaction action {};
    action.sa_handler = EndBySignal;
    sigemptyset(&action.sa_mask);
    for (int signal : TerminationSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : TerminationSignals) sigaction(signal, &action, nullptr);
}
