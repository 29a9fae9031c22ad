#include "tools/ToolFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "store/FileSystem.h"
#include "store/IoError.h"
#include "store/PageIndex.h"

namespace {

std::string SystemReason() {
    return std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw TFileError("cannot read " + path + ": " + SystemReason());
    std::string bytes;
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, count);
    if (std::ferror(file.get())) throw TFileError("cannot read " + path + ": " + SystemReason());
    return bytes;
}

TAtomicFile::TAtomicFile(const std::string& path) : path_(path) {
    std::filesystem::path target(path);
    std::filesystem::path directory = target.parent_path().empty() ? "." : target.parent_path();
    std::string hidden = target.filename().string().insert(0, 1, '.');
    temporary_ = (directory / (hidden + "." + std::to_string(::getpid()) + ".tmp")).string();
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) throw TFileError("cannot write " + path + ": " + SystemReason());
}

TAtomicFile::~TAtomicFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    std::remove(temporary_.c_str());
}

void TAtomicFile::Write(std::string_view bytes) {
    if (!WriteAll(fd_, bytes)) fail();
}

void TAtomicFile::Commit() {
    if (::fsync(fd_) != 0) fail();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        std::string reason = SystemReason();
        std::remove(temporary_.c_str());
        throw TFileError("cannot write " + path_ + ": " + reason);
    }
}

void TAtomicFile::fail() {
    throw TFileError("cannot write " + path_ + ": " + SystemReason());
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    TAtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

void RefuseSameFile(const std::string& input, const std::string& output) {
    struct stat in, out;
    if (::stat(input.c_str(), &in) != 0 || ::stat(output.c_str(), &out) != 0) return;
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw TFileError("refusing to write " + output + ": it is the input " + input);
}

void WriteDocument(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, bytes);
    TDocumentFiles files = DocumentFilesFor(path);
    if (std::filesystem::path(path).filename() != DataFileName || !FileExists(files.Index)) return;
    std::vector<TIndexEntry> index;
    try {
        BuildIndex(index, DataFileEncoded(files.Data), files);
    } catch (const EInOutError& error) {
        throw TFileError("cannot rebuild " + files.Index + ": " + error.what());
    }
    std::cerr << "folianta-tool: rebuilt the index beside " << path << "\n";
}
