#include "store/PendingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "store/EndingSignals.h"
#include "store/FileIo.h"
#include "store/IoError.h"

namespace {

// The names a signal handler removes. A slot's name is written only while its state is Free or Filling,
// and read only while it is File or Folder; the ending signals are held back while a slot changes.
enum TSlotState : sig_atomic_t { Free, Filling, File, Folder };
struct TSlot {
    volatile sig_atomic_t State = Free;
    char Name[PATH_MAX];
};
// A command writes one output at a time, a site folder and one of its files at most.
TSlot Slots[4];

TSlot& Claim(const std::string& name) {
    if (name.size() >= PATH_MAX) RaiseOsError(ENAMETOOLONG);
    for (TSlot& slot : Slots)
        if (slot.State == Free) {
            slot.State = Filling;
            std::memcpy(slot.Name, name.c_str(), name.size() + 1);
            return slot;
        }
    assert(!"more pending files than slots");
    RaiseOsError(EMFILE);
}

void Publish(TSlot& slot, TSlotState state) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.State = state;
}

void Release(const std::string& name) {
    for (TSlot& slot : Slots)
        if (slot.State != Free && name == slot.Name) slot.State = Free;
}

// Removes a folder of files with system calls alone, as a signal handler may.
void RemoveFolder(const char* name) {
    int fd = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        alignas(struct dirent64) char entries[4096];
        ssize_t count;
        while ((count = ::getdents64(fd, reinterpret_cast<struct dirent64*>(entries), sizeof entries)) > 0) {
            for (ssize_t at = 0; at < count;) {
                auto* entry = reinterpret_cast<struct dirent64*>(entries + at);
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlinkat(fd, entry->d_name, 0);
                at += entry->d_reclen;
            }
        }
        ::close(fd);
    }
    ::rmdir(name);
}

mode_t Umask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

std::string TemporaryPatternFor(const std::string& target) {
    std::string_view path = target;
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    std::size_t nameAt = path.rfind('/') + 1;
    return std::string(path.substr(0, nameAt)) + "." + std::string(path.substr(nameAt)) + ".XXXXXX";
}

mode_t NewFileMode() {
    return 0666 & ~Umask();
}

mode_t NewFolderMode() {
    return 0777 & ~Umask();
}

mode_t ReplacementMode(const std::string& target) {
    struct stat info;
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return NewFileMode();
    return info.st_mode & 0777;
}

TPendingFile::TPendingFile(const std::string& target, mode_t mode)
    : target_(target), name_(TemporaryPatternFor(target)) {
    THeldSignals held;
    TSlot& slot = Claim(name_);
    fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        int error = errno;
        slot.State = Free;
        RaiseOsError(error);
    }
    std::memcpy(slot.Name, name_.c_str(), name_.size() + 1);
    Publish(slot, File);
    // mkostemp creates for the owner alone; the file is for whoever the target is for.
    if (::fchmod(fd_, mode) != 0) {
        int error = errno;
        abandon();
        RaiseOsError(error);
    }
}

TPendingFile::TPendingFile(const std::string& target) : TPendingFile(target, ReplacementMode(target)) {
    struct stat replaced;
    if (::stat(target.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode)) return;
    // A failure to keep the owner is no error: the file is the writer's then, as any new file is.
    if (::fchown(fd_, replaced.st_uid, replaced.st_gid) != 0) (void)!::fchown(fd_, -1, replaced.st_gid);
}

TPendingFile::~TPendingFile() {
    if (!name_.empty()) abandon();
}

void TPendingFile::abandon() {
    THeldSignals held;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(name_.c_str());
    Release(name_);
    name_.clear();
}

void TPendingFile::Write(std::string_view bytes) {
    if (!WriteAll(fd_, bytes)) RaiseOsError(errno);
}

void TPendingFile::Commit() {
    if (::fsync(fd_) != 0) RaiseOsError(errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || std::rename(name_.c_str(), target_.c_str()) != 0) RaiseOsError(errno);
    THeldSignals held;
    Release(name_);
    name_.clear();
}

TPendingFolder::TPendingFolder(const std::string& target)
    : target_(target), name_(TemporaryPatternFor(target)) {
    THeldSignals held;
    TSlot& slot = Claim(name_);
    if (::mkdtemp(name_.data()) == nullptr) {
        int error = errno;
        slot.State = Free;
        RaiseOsError(error);
    }
    std::memcpy(slot.Name, name_.c_str(), name_.size() + 1);
    Publish(slot, Folder);
    // mkdtemp creates for the owner alone; the folder is for whoever the user lets read it.
    if (::chmod(name_.c_str(), NewFolderMode()) != 0) {
        int error = errno;
        abandon();
        RaiseOsError(error);
    }
}

TPendingFolder::~TPendingFolder() {
    if (!name_.empty()) abandon();
}

void TPendingFolder::abandon() {
    THeldSignals held;
    RemoveFolder(name_.c_str());
    Release(name_);
    name_.clear();
}

int TPendingFolder::Commit() {
    if (std::rename(name_.c_str(), target_.c_str()) != 0) return errno;
    THeldSignals held;
    Release(name_);
    name_.clear();
    return 0;
}

void RemovePendingFiles() {
    for (TSlot& slot : Slots) {
        if (slot.State == File) ::unlink(slot.Name);
        if (slot.State == Folder) RemoveFolder(slot.Name);
    }
}
