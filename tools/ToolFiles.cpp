#include "tools/ToolFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "store/FileSystem.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/PendingFile.h"

namespace {

namespace fs = std::filesystem;

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// What a path names when it is not a regular file, for a message.
std::string NotRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) return SystemReason(EISDIR);
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    return "not a regular file";
}

// The file a path names once its symbolic links are followed, as editors save through them: a link to a
// missing file names the file it would create. Empty for a link into /proc, such as /dev/stdout: what it
// names is an open file of this process, written where it stands.
std::string FollowLinks(const std::string& path) {
    fs::path target = path;
    for (int links = 0; links < 40; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error))) break;
        fs::path next = fs::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
        if (target.lexically_normal().string().starts_with("/proc/")) return {};
    }
    return target.string();
}

}  // namespace

std::string SystemReason(int error) {
    return std::strerror(error);
}

mode_t UmaskedMode(mode_t mode) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mode & ~mask;
}

TInputFile::TInputFile(const std::string& path) : path_(path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; a regular file ignores it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        int error = errno;
        RefuseIrregularFile(path);  // a socket cannot be opened at all: say what it is
        throw TFileError("cannot read " + path + ": " + SystemReason(error));
    }
    struct stat info;
    std::string reason;
    if (::fstat(fd_, &info) != 0)
        reason = SystemReason();
    else if (!S_ISREG(info.st_mode))
        reason = NotRegularReason(info.st_mode);
    if (!reason.empty()) {
        ::close(fd_);
        throw TFileError("cannot read " + path + ": " + reason);
    }
    opened_ = FileVersionOf(info);
}

TInputFile::~TInputFile() {
    ::close(fd_);
}

bool TInputFile::Read(std::string& piece) {
    piece.resize(PieceSize);
    ssize_t count;
    do {
        count = ::read(fd_, piece.data(), piece.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) throw TFileError("cannot read " + path_ + ": " + SystemReason());
    piece.resize(static_cast<std::size_t>(count));
    if (count == 0) {
        struct stat info;
        if (::fstat(fd_, &info) != 0) throw TFileError("cannot read " + path_ + ": " + SystemReason());
        if (FileVersionOf(info) != opened_) RaiseChanged(path_);
    }
    return count > 0;
}

void RefuseIrregularFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw TFileError("cannot read " + path + ": " + NotRegularReason(info.st_mode));
}

// A file that grows while it is read is refused once it passes the limit too.
std::string ReadWholeFile(const std::string& path, std::size_t limit) {
    TInputFile file(path);
    auto refuse = [&] {
        throw TFileError("cannot read " + path + ": larger than " + std::to_string(limit >> 20) +
                         " MiB, the most this command holds in memory");
    };
    if (file.Size() > limit) refuse();
    std::string bytes, piece;
    bytes.reserve(file.Size());
    while (file.Read(piece)) {
        if (piece.size() > limit - bytes.size()) refuse();
        bytes += piece;
    }
    return bytes;
}

TOutputFile::TOutputFile(const std::string& path) : path_(path) {
    if (path == StandardOutputName) {
        fd_ = STDOUT_FILENO;
        ownsFd_ = false;
        path_ = "standard output";
        return;
    }
    target_ = FollowLinks(path);
    struct stat info;
    bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        throw TFileError("cannot write " + path + ": " + SystemReason(EISDIR));
    if (target_.empty() || (exists && !S_ISREG(info.st_mode))) {
        openDirectly(path, exists && S_ISREG(info.st_mode));
        return;
    }
    temporary_ = TemporaryPatternFor(target_);
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temporary_.clear();
        fail();
    }
    if (::fchmod(fd_, UmaskedMode(0666)) != 0) {
        std::string reason = SystemReason();
        ::close(fd_);
        std::remove(temporary_.c_str());
        throw TFileError("cannot write " + path_ + ": " + reason);
    }
}

// A FIFO is opened without waiting, so that one nobody reads is reported rather than waited on; the
// writes then block as usual. A regular file reached so (standard output redirected to a file) is
// appended to, as the shell opened it.
void TOutputFile::openDirectly(const std::string& path, bool regular) {
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (regular ? O_APPEND : 0);
    fd_ = ::open(path.c_str(), flags);
    if (fd_ < 0 && errno == ENXIO) throw TFileError("cannot write " + path_ + ": no process reads it");
    if (fd_ < 0) fail();
    int now = ::fcntl(fd_, F_GETFL);
    if (now < 0 || ::fcntl(fd_, F_SETFL, now & ~O_NONBLOCK) != 0) fail();
}

TOutputFile::~TOutputFile() {
    if (fd_ < 0) return;
    if (ownsFd_) ::close(fd_);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void TOutputFile::Write(std::string_view bytes) {
    if (!WriteAll(fd_, bytes)) fail();
}

void TOutputFile::Commit() {
    if (temporary_.empty()) {
        int fd = fd_;
        fd_ = -1;
        if (ownsFd_ && ::close(fd) != 0) fail();
        return;
    }
    if (::fsync(fd_) != 0) fail();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        std::string reason = SystemReason();
        std::remove(temporary_.c_str());
        throw TFileError("cannot write " + path_ + ": " + reason);
    }
}

void TOutputFile::fail() {
    throw TFileError("cannot write " + path_ + ": " + SystemReason());
}

void RefuseSameFile(const std::string& input, const std::string& output) {
    struct stat in, out;
    if (::stat(input.c_str(), &in) != 0) return;
    int found = output == StandardOutputName ? ::fstat(STDOUT_FILENO, &out) : ::stat(output.c_str(), &out);
    if (found != 0) return;
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw TFileError("refusing to write " + output + ": it is the input " + input);
}

void CommitDocument(TOutputFile& file, const std::string& path) {
    file.Commit();
    if (!file.Replaces()) return;
    TDocumentFiles files = DocumentFilesFor(path);
    if (fs::path(path).filename() != DataFileName || !FileExists(files.Index)) return;
    std::vector<TIndexEntry> index;
    try {
        BuildIndex(index, DataFileEncoded(files.Data), files);
    } catch (const EInOutError& error) {
        throw TFileError("cannot rebuild " + files.Index + ": " + error.what());
    }
    std::cerr << "folianta-tool: rebuilt the index beside " << path << "\n";
}

void WriteDocument(const std::string& path, std::string_view bytes) {
    TOutputFile file(path);
    file.Write(bytes);
    CommitDocument(file, path);
}

void RaiseChanged(const std::string& path) {
    throw TFileError("cannot read " + path + ": it changed while it was read; try again");
}

TFileStamp::TFileStamp(const std::string& path) : path_(path), stamp_(FileVersionOf(path)) {}

void TFileStamp::CheckUnchanged() const {
    if (FileVersionOf(path_) != stamp_) RaiseChanged(path_);
}
