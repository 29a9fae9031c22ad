// A buffered reader of the lines of a document file.
//
// A line ends with LF or CR LF; a CR not followed by LF is dropped. Ctrl-Z at the start of a line ends
// the data; Ctrl-Z inside a line ends that line's text, and the rest of the physical line up to and
// including its terminator is skipped (a further Ctrl-Z in that rest ends the data).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr char CtrlZ = 26;

// How the last line read ended: the terminator that was consumed after its text, if any. A line cut by
// Ctrl-Z ends as the rest of its physical line ended.
enum class TLineEnd { None, LF, CRLF };

// Bytes already in memory, read by the same rules as a file.
struct TInMemory {
    std::string_view Bytes;
};

class TTextReader {
public:
    // Opens the file for reading; raises EInOutError when it cannot.
    explicit TTextReader(const std::string& name);
    // Reads the bytes in place; they must outlive the reader.
    explicit TTextReader(TInMemory memory);
    ~TTextReader();
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    // Whether the data has ended: the end of the file, or a Ctrl-Z where the next line would begin.
    bool Eof();
    // Reads the next line, without its terminator, into line (empty at the end of the data).
    void ReadLine(std::string& line);
    // Reads the next line as ReadLine does, as a view into the reader's buffer where the line lies whole in
    // it and holds no byte the rules drop or cut at; otherwise read into spill. Valid until the next read.
    std::string_view ReadLineView(std::string& spill);
    // The terminator of the line ReadLine gave last.
    TLineEnd LastLineEnd() const { return lastEnd_; }
    // The next byte, consumed; Ctrl-Z at the end of the file.
    char ReadChar();
    // From the start of a line, skips whole lines that hold neither mark nor Ctrl-Z, and stops at the
    // start of the first line that holds one, or at the end of the data. The lines read after it are those
    // that ReadLine would have given after reading the skipped ones.
    void SkipLinesWithout(char mark);
    // Discards what is buffered and goes on reading at byte offset; the move itself is not checked.
    void SeekText(std::int64_t offset);
    // Position of the next byte the reader will deliver.
    std::int32_t TextPos() const;

private:
    bool fill();
    bool atEnd() { return pos_ == end_ && !fill(); }
    void skipRestOfLine();
    std::int64_t bufferStart() const { return filePos_ - static_cast<std::int64_t>(end_); }

    int fd_ = -1;  // -1 when reading bytes in memory
    std::vector<char> buffer_;
    const char* data_;  // the buffer, or the bytes in memory
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::int64_t filePos_ = 0;  // position of the underlying file: just past the buffered bytes
    TLineEnd lastEnd_ = TLineEnd::None;
};
