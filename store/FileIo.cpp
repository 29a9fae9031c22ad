/*
 * Wraps POSIX reading, writing and opening: reads and writes report failure through errno, while
 * opening raises it.
 */
#include "store/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/IoError.h"

ssize_t ReadSome(int fd, char* into, std::size_t count) {
    ssize_t n;
    do {
        n = ::read(fd, into, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool WriteAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // Going on after 0 could loop forever, and write sets no errno for it.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

int OpenRegularFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Saved first, since the stat inside RaiseIfNotRegular may overwrite errno.
        int error = errno;
        RaiseIfNotRegular(path);  // a socket cannot be opened at all: say what it is
        RaiseOsError(error);
    }
    // Checks the descriptor, not the path, which may name another file by now.
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        RaiseOsError(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        RaiseNotRegular(info.st_mode);
    }
    return fd;
}

void RaiseIfNotRegular(const std::string& path) {
    struct stat info;
    // When stat fails this returns quietly, and OpenRegularFile raises the error it saved.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) RaiseNotRegular(info.st_mode);
}
