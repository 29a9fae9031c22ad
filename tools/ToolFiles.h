// Files as the companion tool reads and writes them: only regular files are read, and an output file is
// replaced only once complete.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/IoError.h"
#include "store/PendingFile.h"
#include "store/TextReader.h"

// A file that could not be read or written; the message names it and the reason.
class TFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The words for an error number, as messages give the reason: the same as the reader's (IoErrorText).
std::string SystemReason(int error = errno);

// The output name that stands for standard output.
inline const std::string StandardOutputName = "-";

// A regular file read piece by piece. Anything else a path can name (a folder, a FIFO, a socket, a device)
// is refused when it is opened: a FIFO is opened without waiting for a writer, and a device such as
// /dev/zero would never end. A file written to while it is read (its size or modification time not those
// it was opened with when its end is reached) raises the TFileError of RaiseChanged at the end, so that no
// output is made of half the old file and half the new one. A file replaced by another under its name is
// read as it was opened.
class TInputFile {
public:
    explicit TInputFile(const std::string& path);
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    // Reads the next piece of at most PieceSize bytes into piece; false at the end of the file.
    bool Read(std::string& piece);
    // The file's size when it was opened.
    std::size_t Size() const { return static_cast<std::size_t>(opened_.Size); }

    static constexpr std::size_t PieceSize = 1 << 20;

private:
    std::string path_;
    int fd_;
    TFileVersion opened_;
};

// Refuses, with a TFileError that says what it is, a path that names something other than a regular file
// (a folder, a FIFO, a socket, a device); a missing file is left to the reading to report.
void RefuseIrregularFile(const std::string& path);

// The whole file, refused with a TFileError when it is larger than limit bytes.
std::string ReadWholeFile(const std::string& path, std::size_t limit);

// An output file written piece by piece. A regular file (or a missing one) is written under a hidden
// temporary name beside it (store/PendingFile.h) and takes its place only on Commit: it holds either what
// it held before or all that was written; without Commit the temporary file is removed. The file replaced
// keeps its permissions (and its owner, where the process may); a new one gets 0666 less the umask. A
// symbolic link is written through to the file it names, which is replaced as a regular file is. What is no
// regular file (a device, a FIFO, a terminal) is written directly, as is standard output, named "-".
class TOutputFile {
public:
    explicit TOutputFile(const std::string& path);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();
    // Whether the output replaces a regular file, rather than being written directly.
    bool Replaces() const { return pending_.has_value(); }

private:
    void openDirectly(const std::string& path, bool regular);
    [[noreturn]] void fail();
    [[noreturn]] void fail(const EInOutError& error);

    std::string path_;                     // as the user named it, for messages
    std::optional<TPendingFile> pending_;  // none when written directly
    int fd_ = -1;                          // when written directly
    bool ownsFd_ = false;
};

// Refuses, with a TFileError, to write output over input: the same file by any name or link, standard
// output included.
void RefuseSameFile(const std::string& input, const std::string& output);

// Commits a document written to path. An index beside a "text.dta" so written describes the old document,
// and the reader would trust it if the sizes happened to match, so it is rebuilt, with a note on standard
// error.
void CommitDocument(TOutputFile& file, const std::string& path);

// Writes a document whole, as CommitDocument commits it.
void WriteDocument(const std::string& path, std::string_view bytes);

// Raises the TFileError of a document that changed between two readings.
[[noreturn]] void RaiseChanged(const std::string& path);

// A file's version (TFileVersion) by its name. A command that reads a document more than once takes it before
// the first reading and checks it after the last, so that a document saved in between is reported rather than
// read half old, half new.
class TFileStamp {
public:
    explicit TFileStamp(const std::string& path);
    // Raises TFileError when the file is no longer the one stamped.
    void CheckUnchanged() const;

private:
    std::string path_;
    TFileVersion stamp_;
};
