// Files as the companion tool reads and writes them: whole, and replaced only once complete.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A file that could not be read or written; the message names it and the reason.
class TFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ReadWholeFile(const std::string& path);

// A file written piece by piece under a hidden temporary name beside path, which takes path's place only
// on Commit: path holds either what it held before or all that was written. Without Commit the temporary
// file is removed.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::string& path);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    [[noreturn]] void fail();

    std::string path_;
    std::string temporary_;
    int fd_;
};

void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Refuses, with a TFileError, to write output over input: the same file by any name or link.
void RefuseSameFile(const std::string& input, const std::string& output);

// Writes a document as WriteFileAtomically does. An index beside a "text.dta" so written describes the old
// document, and the reader would trust it if the sizes happened to match, so it is rebuilt, with a note on
// standard error.
void WriteDocument(const std::string& path, std::string_view bytes);
