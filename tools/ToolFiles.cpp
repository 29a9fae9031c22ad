/*
 * Reads and writes the tool's files, with TFileError messages that name the path. Input comes in
 * pieces, and its end is checked against the version seen on opening. Output goes to a pending
 * file that takes effect at Commit, or straight to a descriptor when the target is standard output
 * or no regular file. Callers write and then commit; WriteDocument does both and refreshes an
 * index beside the document.
 */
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

#include "store/FileIo.h"
#include "store/FileSystem.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/PendingFile.h"

namespace {

namespace fs = std::filesystem;

// The file a path names once its symbolic links are followed, as editors save through them: a link to a
// missing file names the file it would create. Empty for a link into /proc, such as /dev/stdout: what it
// names is an open file of this process, written where it stands.
std::string FollowLinks(const std::string& path) {
    fs::path target = path;
    // The cap ends the walk when links form a cycle.
    for (int links = 0; links < 40; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error))) break;
        fs::path next = fs::read_symlink(target, error);
        if (error) break;
        // A relative link counts from the folder that holds it: /a/b pointing to c gives /a/c.
        target = next.is_absolute() ? next : target.parent_path() / next;
        if (target.lexically_normal().string().starts_with("/proc/")) return {};
    }
    return target.string();
}

}  // namespace

std::string SystemReason(int error) {
    return IoErrorText(error);
}

TInputFile::TInputFile(const std::string& path) : path_(path) {
    try {
        fd_ = OpenRegularFile(path);
    } catch (const EInOutError& error) {
        throw TFileError("cannot read " + path + ": " + Described(error));
    }
    struct stat info;
    if (::fstat(fd_, &info) != 0) {
        // Taken before close, which may overwrite errno. The destructor does not run when a
        // constructor throws, so the descriptor is closed here.
        std::string reason = SystemReason();
        ::close(fd_);
        throw TFileError("cannot read " + path + ": " + reason);
    }
    // Taken from the open descriptor, so it describes the very file being read, even if the path
    // is given to another meanwhile.
    opened_ = FileVersionOf(info);
}

TInputFile::~TInputFile() {
    ::close(fd_);
}

// Returns false with piece empty at the end of the file. The check for a change runs only then, so
// a caller must read to the end to know that its pieces belong to one version.
bool TInputFile::Read(std::string& piece) {
    piece.resize(PieceSize);
    ssize_t count = ReadSome(fd_, piece.data(), piece.size());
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
    try {
        RaiseIfNotRegular(path);
    } catch (const EInOutError& error) {
        throw TFileError("cannot read " + path + ": " + Described(error));
    }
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
        // bytes never exceeds limit, so the subtraction cannot wrap: with a limit of 10 and 8
        // held, a piece of 3 is refused.
        if (piece.size() > limit - bytes.size()) refuse();
        bytes += piece;
    }
    return bytes;
}

TOutputFile::TOutputFile(const std::string& path) : path_(path) {
    // This descriptor belongs to the process, so neither Commit nor the destructor closes it.
    if (path == StandardOutputName) {
        fd_ = STDOUT_FILENO;
        path_ = "standard output";
        return;
    }
    std::string target = FollowLinks(path);
    struct stat info;
    // stat follows links, so info describes the file at their end, not the link.
    bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) fail(NotRegularError(info.st_mode));
    // A device or FIFO must be written itself; a pending file would put a regular file in its
    // place.
    if (target.empty() || (exists && !S_ISREG(info.st_mode))) {
        openDirectly(path, exists && S_ISREG(info.st_mode));
        return;
    }
    try {
        pending_.emplace(target);
    } catch (const EInOutError& error) {
        fail(error);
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
    ownsFd_ = true;
    // F_SETFL sets the status flags as a whole, so the current ones are read first to keep
    // O_APPEND.
    int now = ::fcntl(fd_, F_GETFL);
    if (now < 0 || ::fcntl(fd_, F_SETFL, now & ~O_NONBLOCK) != 0) fail();
}

TOutputFile::~TOutputFile() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

void TOutputFile::Write(std::string_view bytes) {
    if (pending_) {
        try {
            pending_->Write(bytes);
        } catch (const EInOutError& error) {
            fail(error);
        }
    } else if (!WriteAll(fd_, bytes)) {
        fail();
    }
}

void TOutputFile::Commit() {
    if (pending_) {
        try {
            pending_->Commit();
        } catch (const EInOutError& error) {
            fail(error);
        }
        return;
    }
    int fd = fd_;
    // Cleared before the close, so that the destructor does not close the descriptor again, even
    // when fail throws.
    fd_ = -1;
    // close can report a write error that earlier writes did not.
    if (ownsFd_ && ::close(fd) != 0) fail();
}

// Reads the reason from errno, so it must be called before another system call can change it.
void TOutputFile::fail() {
    throw TFileError("cannot write " + path_ + ": " + SystemReason());
}

void TOutputFile::fail(const EInOutError& error) {
    throw TFileError("cannot write " + path_ + ": " + Described(error));
}

void RefuseSameFile(const std::string& input, const std::string& output) {
    struct stat in, out;
    // An input that cannot be examined is left for the code that opens it to report.
    if (::stat(input.c_str(), &in) != 0) return;
    // fstat also catches standard output redirected by the shell into the input file.
    int found = output == StandardOutputName ? ::fstat(STDOUT_FILENO, &out) : ::stat(output.c_str(), &out);
    if (found != 0) return;
    // Device and inode identify the file itself, so other spellings of the path, symbolic links
    // and hard links all match.
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw TFileError("refusing to write " + output + ": it is the input " + input);
}

void CommitDocument(TOutputFile& file, const std::string& path) {
    // The document must be in place first, since the index is built from the file on disk.
    file.Commit();
    if (!file.Replaces()) return;
    TDocumentFiles files = DocumentFilesFor(path);
    // Only a document under the default name that already has an index gets it rebuilt; none is
    // created. Index entries hold page offsets, which new contents can shift.
    if (fs::path(path).filename() != DataFileName || !FileExists(files.Index)) return;
    std::vector<TIndexEntry> index;
    try {
        BuildIndex(index, DataFileEncoded(files.Data), files);
    } catch (const EInOutError& error) {
        // The new document is already in place here, so this failure concerns the index alone.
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

// Looks the path up again rather than using an open descriptor, so it covers reads by code that
// opens the file itself.
void TFileStamp::CheckUnchanged() const {
    if (FileVersionOf(path_) != stamp_) RaiseChanged(path_);
}
