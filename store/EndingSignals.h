// The signals that end either program from outside, in one list: SIGHUP, SIGINT, SIGQUIT and SIGTERM end
// it at any moment (an open message box, a long export) and leave no pending file behind.
#pragma once

#include <signal.h>

constexpr int EndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Installs, with sigaction, a handler for each ending signal that removes the pending files
// (store/PendingFile.h), restores the signal's default action and lets it end the program. A signal
// ignored when the program started (nohup, a service manager) stays ignored. Called first thing in main,
// before any backend: a backend that installs handlers of its own afterwards calls these from its own,
// as the previous ones, once it has put its device back in order.
void InstallTerminationHandlers();

// Holds back the ending signals for its lifetime, so that no handler runs while what it reads changes.
class THeldSignals {
public:
    THeldSignals();
    ~THeldSignals();
    THeldSignals(const THeldSignals&) = delete;
    THeldSignals& operator=(const THeldSignals&) = delete;

private:
    sigset_t previous_;
};

// The ending signals as a set, for a handler's mask.
sigset_t EndingSignalSet();
