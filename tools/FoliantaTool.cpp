// folianta-tool: turns a plain document into an encoded one and back, and builds a document's index.
//
//   folianta-tool encode IN OUT
//   folianta-tool decode IN OUT
//   folianta-tool index          builds "text.idx" for the "text.dta" of the current directory exactly as
//                                the reader does, and prints the number of pages
//
// Exit codes: 0 done, 1 the input could not be read or converted or the output not written, 2 usage.
// OUT is only replaced once the whole result is written, so a failed run leaves no output behind.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/Encoder.h"
#include "store/IoError.h"
#include "store/PageIndex.h"

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// A file that could not be read or written; the message names it and the reason.
class TFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string SystemReason() {
    return std::strerror(errno);
}

std::string ReadFile(const std::string& path) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw TFileError("cannot read " + path + ": " + SystemReason());
    std::string bytes;
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, count);
    if (std::ferror(file.get())) throw TFileError("cannot read " + path + ": " + SystemReason());
    return bytes;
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

// Writes a new file beside the output and renames it into place, so the output is either the old file or
// the whole new one.
void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    std::filesystem::path target(path);
    std::filesystem::path directory = target.parent_path().empty() ? "." : target.parent_path();
    std::string hidden = target.filename().string().insert(0, 1, '.');
    std::string temporary = (directory / (hidden + "." + std::to_string(::getpid()) + ".tmp")).string();
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) throw TFileError("cannot write " + path + ": " + SystemReason());
    auto failure = [&] {
        std::string reason = SystemReason();
        std::remove(temporary.c_str());
        return TFileError("cannot write " + path + ": " + reason);
    };
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        TFileError error = failure();
        ::close(fd);
        throw error;
    }
    if (::close(fd) != 0) throw failure();
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw failure();
}

int Convert(std::string_view command, const std::string& in, const std::string& out) {
    try {
        std::string input = ReadFile(in);
        WriteFileAtomically(out, command == "encode" ? EncodeDocument(input) : DecodeDocument(input));
        return 0;
    } catch (const TDocumentError& error) {
        std::cerr << "folianta-tool: " << in << ":" << error.Line << ":" << error.Column << ": "
                  << error.what() << "\n";
    } catch (const TFileError& error) {
        std::cerr << "folianta-tool: " << error.what() << "\n";
    }
    return ExitFailure;
}

int Index() {
    try {
        std::vector<TIndexEntry> PageIndex;
        BuildIndex(PageIndex, DataFileEncoded());
        std::cout << PageIndex.size() << "\n";
        return 0;
    } catch (const EInOutError& error) {
        std::cerr << "folianta-tool: cannot index " << DataFileName << ": " << error.what() << "\n";
    }
    return ExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view command = argc >= 2 ? argv[1] : "";
    if (argc == 2 && command == "index") return Index();
    if (argc == 4 && (command == "encode" || command == "decode")) return Convert(command, argv[2], argv[3]);
    std::cerr << "usage: folianta-tool encode|decode IN OUT\n"
                 "       folianta-tool index\n";
    return ExitUsage;
}
