// The search's reading of a plain document: a block at a time into a buffer that stays in the processor's
// cache. Each block ends at a line end or at the end of the file: the start of a line that a read cuts
// begins the next block. A line longer than a block may grow to stops the reading: memory stays bounded
// whatever the document's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TBlockReader {
public:
    // Opens the file; raises EInOutError when it cannot or when it is no regular file.
    explicit TBlockReader(const std::string& path);
    ~TBlockReader();
    TBlockReader(const TBlockReader&) = delete;
    TBlockReader& operator=(const TBlockReader&) = delete;

    // The next block; empty at the end of the file, or at a line too long for a block (LineTooLong).
    std::string_view Next();
    // Whether the reading stopped at the start of a line longer than a block holds, at Offset().
    bool LineTooLong() const { return lineTooLong_; }
    // The position in the file of the block's first byte.
    std::int64_t Offset() const { return offset_; }

private:
    std::size_t Read(std::size_t at);

    int fd_;
    std::vector<char> buffer_;
    std::size_t block_ = 0;  // the size of the block given last
    std::size_t kept_ = 0;   // the bytes read after it
    std::int64_t offset_ = 0;
    bool end_ = false;
    bool lineTooLong_ = false;
};
