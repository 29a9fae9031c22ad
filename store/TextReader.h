// A buffered reader of the lines of a document file.
//
// A line ends with LF or CR LF; a CR not followed by LF is dropped. Ctrl-Z at the start of a line ends
// the data; Ctrl-Z inside a line ends that line's text, and the rest of the physical line up to and
// including its terminator is skipped (a further Ctrl-Z in that rest ends the data).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

constexpr char CtrlZ = 26;

// How the last line read ended: the terminator that was consumed after its text, if any. A line cut by
// Ctrl-Z ends as the rest of its physical line ended.
enum class TLineEnd { None, LF, CRLF };

// What identifies the state of a document file: a file replaced by another (a rename over it) differs in
// device or inode, a file rewritten in place in size or modification time. Missing files are all alike.
struct TFileVersion {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    friend bool operator==(const TFileVersion&, const TFileVersion&) = default;
};

// The version of the file of that name now; a missing one, or one that cannot be asked, gives Exists false.
TFileVersion FileVersionOf(const std::string& name);
// The version of a file as stat or fstat described it.
TFileVersion FileVersionOf(const struct stat& info);

// Every length of a line's text, for reading lines whole.
constexpr std::size_t WholeLine = std::numeric_limits<std::size_t>::max();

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
    // Reads the next line, without its terminator, into line (empty at the end of the data). Of the line's
    // text only the bytes from index from on, at most count of them, are kept; the others are read past
    // and not stored, so a line of any length costs no more memory than that.
    void ReadLine(std::string& line, std::size_t count = WholeLine, std::uint64_t from = 0);
    // Reads a line in parts of at most count bytes, for those who need whole lines of any length: puts the
    // next part of the current line into part and tells whether the line ended with it (its terminator,
    // if any, is then consumed). A line of exactly count bytes ends with an empty part.
    bool ReadLinePart(std::string& part, std::size_t count);
    // Reads the next line in place, as a view into the reader's buffer valid until the next read, where
    // it lies whole in the buffer and holds no byte the rules drop or cut at; otherwise reads nothing and
    // returns false. Most lines are read so, without a copy.
    bool ReadLineInPlace(std::string_view& line);
    // The terminator of the line ReadLine, ReadLineInPlace or the last part gave last.
    TLineEnd LastLineEnd() const { return lastEnd_; }
    // The length of that line's whole text, kept or not.
    std::uint64_t LastLineLength() const { return lastLength_; }
    // The next byte, consumed; Ctrl-Z at the end of the file.
    char ReadChar();
    // From the start of a line, skips whole lines that hold neither mark nor Ctrl-Z, and stops at the
    // start of the first line that holds one, or at the end of the data. The lines read after it are those
    // that ReadLine would have given after reading the skipped ones.
    void SkipLinesWithout(char mark);
    // Discards what is buffered and goes on reading at byte offset; the move itself is not checked.
    void SeekText(std::int64_t offset);
    // Position of the next byte the reader will deliver.
    std::int64_t TextPos() const;
    // The version of the file open for reading (of nothing for bytes in memory).
    TFileVersion Version() const;

private:
    bool fill();
    bool atEnd() { return pos_ == end_ && !fill(); }
    void skipRestOfLine();
    // Reads text bytes of the current line, keeping those whose index lies in [from, to), up to its end or,
    // when stopAtTo, up to index to. Returns whether the line ended.
    bool readText(std::string& line, std::uint64_t from, std::uint64_t to, bool stopAtTo);
    std::int64_t bufferStart() const { return filePos_ - static_cast<std::int64_t>(end_); }

    int fd_ = -1;  // -1 when reading bytes in memory
    std::vector<char> buffer_;
    const char* data_;  // the buffer, or the bytes in memory
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::int64_t filePos_ = 0;  // position of the underlying file: just past the buffered bytes
    TLineEnd lastEnd_ = TLineEnd::None;
    std::uint64_t lastLength_ = 0;
    bool inLine_ = false;  // a part of the current line has been read, and the line goes on
};
