#include "store/TextReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "store/IoError.h"

namespace {

constexpr std::size_t BufferSize = 1 << 16;

}  // namespace

TTextReader::TTextReader(const std::string& name) : buffer_(BufferSize), data_(buffer_.data()) {
    // Only a regular file is read: opening a FIFO would wait for a writer (hence O_NONBLOCK, which
    // regular files ignore), and a device such as /dev/zero might never end its first line.
    fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) RaiseOsError(errno);
    struct stat info;
    int error = fstat(fd_, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EACCES;
    if (error != 0) {
        close(fd_);
        RaiseOsError(error);
    }
}

TTextReader::TTextReader(TInMemory memory)
    : data_(memory.Bytes.data()), end_(memory.Bytes.size()), filePos_(static_cast<std::int64_t>(end_)) {}

TTextReader::~TTextReader() {
    if (fd_ >= 0) close(fd_);
}

bool TTextReader::fill() {
    if (fd_ < 0) return false;
    ssize_t n;
    do {
        n = read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) RaiseOsError(errno);
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    filePos_ += n;
    return n > 0;
}

bool TTextReader::Eof() {
    return atEnd() || data_[pos_] == CtrlZ;
}

char TTextReader::ReadChar() {
    return atEnd() ? CtrlZ : data_[pos_++];
}

void TTextReader::ReadLine(std::string& line) {
    line.clear();
    lastEnd_ = TLineEnd::None;
    while (!atEnd()) {
        std::size_t start = pos_;
        while (pos_ < end_ && data_[pos_] != '\n' && data_[pos_] != '\r' && data_[pos_] != CtrlZ) ++pos_;
        line.append(&data_[start], pos_ - start);
        if (pos_ == end_) continue;
        char stop = data_[pos_++];
        if (stop == '\n') {
            lastEnd_ = TLineEnd::LF;
            return;
        }
        if (stop == CtrlZ) {
            skipRestOfLine();
            return;
        }
        // A CR ends the line only together with the LF after it; alone it is dropped.
        if (!atEnd() && data_[pos_] == '\n') {
            ++pos_;
            lastEnd_ = TLineEnd::CRLF;
            return;
        }
    }
}

// Most lines end in the buffer at their LF, after a CR or not, with neither CR nor Ctrl-Z before it: those
// are given in place, found by memchr; every other line by ReadLine's rules.
std::string_view TTextReader::ReadLineView(std::string& spill) {
    if (!atEnd()) {
        const char* start = data_ + pos_;
        auto lineFeed = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        if (lineFeed != nullptr) {
            bool crlf = lineFeed != start && lineFeed[-1] == '\r';
            std::size_t length = static_cast<std::size_t>(lineFeed - start) - crlf;
            if (std::memchr(start, '\r', length) == nullptr && std::memchr(start, CtrlZ, length) == nullptr) {
                pos_ += static_cast<std::size_t>(lineFeed - start) + 1;
                lastEnd_ = crlf ? TLineEnd::CRLF : TLineEnd::LF;
                return {start, length};
            }
        }
    }
    ReadLine(spill);
    return spill;
}

void TTextReader::skipRestOfLine() {
    bool afterCr = false;
    while (!atEnd()) {
        char c = data_[pos_];
        if (c == CtrlZ) return;  // left in place: it ends the data
        ++pos_;
        if (c == '\n') {
            lastEnd_ = afterCr ? TLineEnd::CRLF : TLineEnd::LF;
            return;
        }
        afterCr = c == '\r';
    }
}

namespace {

// The first byte that is mark or Ctrl-Z, or nullptr.
const char* FindMarkOrCtrlZ(const char* from, const char* to, char mark) {
    auto found = static_cast<const char*>(std::memchr(from, mark, to - from));
    auto ctrlZ = static_cast<const char*>(std::memchr(from, CtrlZ, (found ? found : to) - from));
    return ctrlZ ? ctrlZ : found;
}

}  // namespace

// Lines are skipped by their line feeds alone: a line without Ctrl-Z ends exactly at its LF. The scan
// looks only for the two bytes and for the last LF before what it finds, so it runs at memchr's speed.
void TTextReader::SkipLinesWithout(char mark) {
    std::int64_t lineStart = bufferStart() + static_cast<std::int64_t>(pos_);
    while (!atEnd()) {
        std::string_view rest(&data_[pos_], end_ - pos_);
        const char* found = FindMarkOrCtrlZ(rest.data(), rest.data() + rest.size(), mark);
        std::string_view before = found ? rest.substr(0, found - rest.data()) : rest;
        std::size_t lineFeed = before.rfind('\n');
        if (lineFeed != std::string_view::npos)
            lineStart = bufferStart() + static_cast<std::int64_t>(pos_ + lineFeed + 1);
        if (!found) {
            pos_ = end_;
            continue;
        }
        // The line began in an earlier buffer when no LF stands between the last line start and the mark.
        if (lineStart >= bufferStart())
            pos_ = static_cast<std::size_t>(lineStart - bufferStart());
        else
            SeekText(lineStart);
        return;
    }
}

void TTextReader::SeekText(std::int64_t offset) {
    if (fd_ < 0) {
        pos_ = static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, filePos_));
        return;
    }
    pos_ = end_ = 0;
    off_t moved = lseek(fd_, offset, SEEK_SET);
    if (moved >= 0)
        filePos_ = moved;
    else
        filePos_ = lseek(fd_, 0, SEEK_CUR);
}

std::int32_t TTextReader::TextPos() const {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(filePos_ - static_cast<std::int64_t>(end_ - pos_)));
}
