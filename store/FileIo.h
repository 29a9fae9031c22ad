// How both programs read and write file descriptors and open what they read: the one place that retries
// an interrupted call and that decides which paths may be read as documents.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// Reads at most count bytes, again after an interruption: the count read, 0 at the end, -1 with errno set.
ssize_t ReadSome(int fd, char* into, std::size_t count);

// Writes every byte, again after an interruption or a short write. False with errno set when the system
// refuses (ENOSPC for a write that wrote nothing). Async-signal-safe: a signal handler may call it.
bool WriteAll(int fd, const char* bytes, std::size_t count);
inline bool WriteAll(int fd, std::string_view bytes) {
    return WriteAll(fd, bytes.data(), bytes.size());
}

// Opens a file for reading. Only a regular file is read: a FIFO would wait for a writer (hence it is
// opened without waiting, which regular files ignore), a folder has no lines, and a device such as
// /dev/zero might never end its first line. Raises EInOutError, with the kind of file named in its
// Detail for anything else a path can name. The descriptor is the caller's to close.
int OpenRegularFile(const std::string& path);

// Raises the EInOutError of OpenRegularFile when path names something other than a regular file; a
// missing file is left to the opening to report.
void RaiseIfNotRegular(const std::string& path);
