/*
 * Serves a file as blocks of whole lines from one buffer that grows only when a line does not fit.
 * Each call of Next drops the block given before, moves the cut line behind it to the front and
 * reads on until a line feed or the file's end closes the next block, so a returned view holds
 * only until the following call.
 */
#include "tools/SearchBlockReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/FileIo.h"
#include "store/IoError.h"

namespace {

constexpr std::size_t FirstBlock = std::size_t{1} << 18;
constexpr std::size_t LargestBlock = std::size_t{16} << 20;

}  // namespace

TBlockReader::TBlockReader(const std::string& path) : buffer_(FirstBlock) {
    fd_ = OpenRegularFile(path);
}

TBlockReader::~TBlockReader() {
    ::close(fd_);
}

std::string_view TBlockReader::Next() {
    offset_ += static_cast<std::int64_t>(block_);
    std::memmove(buffer_.data(), buffer_.data() + block_, kept_);
    std::size_t filled = kept_;
    for (;;) {
        if (filled == buffer_.size()) {
            if (buffer_.size() >= LargestBlock) {
                // With block_ at 0 and the bytes kept, Offset() stays at the line's start and a
                // further call stops here again.
                lineTooLong_ = true;
                block_ = 0;
                kept_ = filled;
                return {};
            }
            buffer_.resize(buffer_.size() * 2);
        }
        while (!end_ && filled < buffer_.size()) filled += Read(filled);
        auto lineFeed = static_cast<const char*>(::memrchr(buffer_.data(), '\n', filled));
        block_ = end_ ? filled : lineFeed ? static_cast<std::size_t>(lineFeed - buffer_.data()) + 1 : 0;
        if (block_ > 0 || end_) break;
    }
    kept_ = filled - block_;
    return {buffer_.data(), block_};
}

std::size_t TBlockReader::Read(std::size_t at) {
    ssize_t n = ReadSome(fd_, buffer_.data() + at, buffer_.size() - at);
    if (n < 0) RaiseOsError(errno);
    end_ = n == 0;
    return static_cast<std::size_t>(n);
}
