#include "store/TextReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include "store/ByteSearch.h"
#include "store/FileIo.h"
#include "store/IoError.h"

namespace {

constexpr std::size_t BufferSize = 1 << 16;

}  // namespace

TTextReader::TTextReader(const std::string& name) : buffer_(BufferSize), data_(buffer_.data()) {
    fd_ = OpenRegularFile(name);
}

TTextReader::TTextReader(TInMemory memory)
    : data_(memory.Bytes.data()), end_(memory.Bytes.size()), filePos_(static_cast<std::int64_t>(end_)) {}

TTextReader::~TTextReader() {
    if (fd_ >= 0) close(fd_);
}

bool TTextReader::fill() {
    if (fd_ < 0) return false;
    ssize_t n = ReadSome(fd_, buffer_.data(), buffer_.size());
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

namespace {

// The bytes that may end a line's text.
constexpr std::array<char, 3> LineStops = {'\n', '\r', CtrlZ};

// The index of the first byte from begin on that may end a line's text, or end.
std::size_t FindLineStop(const char* data, std::size_t begin, std::size_t end) {
    return begin + FindFirstOf(data + begin, end - begin, LineStops);
}

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

}  // namespace

void TTextReader::ReadLine(std::string& line, std::size_t count, std::uint64_t from) {
    line.clear();
    lastEnd_ = TLineEnd::None;
    lastLength_ = 0;
    inLine_ = false;
    readText(line, from, SaturatingSum(from, count), false);
}

bool TTextReader::ReadLinePart(std::string& part, std::size_t count) {
    part.clear();
    if (!inLine_) {
        lastEnd_ = TLineEnd::None;
        lastLength_ = 0;
    }
    bool ended = readText(part, lastLength_, SaturatingSum(lastLength_, count), true);
    inLine_ = !ended;
    return ended;
}

bool TTextReader::readText(std::string& line, std::uint64_t from, std::uint64_t to, bool stopAtTo) {
    while (!atEnd()) {
        std::size_t scanEnd = end_;
        if (stopAtTo) {
            if (lastLength_ >= to) return false;
            scanEnd = pos_ + static_cast<std::size_t>(std::min<std::uint64_t>(end_ - pos_, to - lastLength_));
        }
        std::size_t start = pos_;
        pos_ = FindLineStop(data_, pos_, scanEnd);
        std::uint64_t first = lastLength_;
        lastLength_ += pos_ - start;
        std::uint64_t keepFrom = std::max(first, from), keepTo = std::min(lastLength_, to);
        if (keepFrom < keepTo)
            line.append(&data_[start + static_cast<std::size_t>(keepFrom - first)],
                        static_cast<std::size_t>(keepTo - keepFrom));
        if (pos_ == scanEnd) continue;
        char stop = data_[pos_++];
        if (stop == '\n') {
            lastEnd_ = TLineEnd::LF;
            return true;
        }
        if (stop == CtrlZ) {
            skipRestOfLine();
            return true;
        }
        // A CR ends the line only together with the LF after it; alone it is dropped.
        if (!atEnd() && data_[pos_] == '\n') {
            ++pos_;
            lastEnd_ = TLineEnd::CRLF;
            return true;
        }
    }
    return true;
}

// Most lines end in the buffer at their LF, after a CR or not, with neither CR nor Ctrl-Z before it: those
// are given in place, found by one look for the first byte that may end the text; every other line by
// ReadLine's rules.
bool TTextReader::ReadLineInPlace(std::string_view& line) {
    if (atEnd()) return false;
    const char* start = data_ + pos_;
    std::size_t left = end_ - pos_;
    std::size_t length = FindLineStop(start, 0, left);
    bool crlf = length + 1 < left && start[length] == '\r' && start[length + 1] == '\n';
    if (!crlf && (length == left || start[length] != '\n')) return false;
    pos_ += length + 1 + crlf;
    lastEnd_ = crlf ? TLineEnd::CRLF : TLineEnd::LF;
    lastLength_ = length;
    inLine_ = false;
    line = {start, length};
    return true;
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

std::int64_t TTextReader::TextPos() const {
    return filePos_ - static_cast<std::int64_t>(end_ - pos_);
}

TFileVersion FileVersionOf(const struct stat& info) {
    return {true, info.st_dev, info.st_ino, info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

TFileVersion TTextReader::Version() const {
    struct stat info;
    if (fd_ < 0 || fstat(fd_, &info) != 0) return {};
    return FileVersionOf(info);
}

TFileVersion FileVersionOf(const std::string& name) {
    struct stat info;
    if (stat(name.c_str(), &info) != 0) return {};
    return FileVersionOf(info);
}
