#include "store/PendingFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// The name is written only while Pending is 0, and read only while it is 1.
char PendingName[PATH_MAX];
volatile sig_atomic_t Pending = 0;

// Holds back SIGTERM, SIGINT and SIGHUP for the owner's lifetime.
class TSignalsHeld {
public:
    TSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~TSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

}  // namespace

std::string TemporaryPatternFor(const std::string& target) {
    return target + ".XXXXXX";
}

int CreatePendingFile(std::string& pattern) {
    if (pattern.size() >= sizeof PendingName) {
        errno = ENAMETOOLONG;
        return -1;
    }
    TSignalsHeld held;
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // mkostemp makes the file readable by its owner only; an index is for every reader of the document.
    fchmod(fd, 0644);
    Pending = 0;
    std::memcpy(PendingName, pattern.c_str(), pattern.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    Pending = 1;
    return fd;
}

void ForgetPendingFile() {
    Pending = 0;
}

void RemovePendingFile() {
    if (Pending) unlink(PendingName);
}
