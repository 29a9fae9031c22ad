// The reader's I/O exception: every failing file operation raises it, and its message names the failure.
#pragma once

#include <stdexcept>
#include <string>

enum TIoErrorCode : int {
    ioFileNotFound = 2,
    ioAccessDenied = 5,
    ioReadBeyondEnd = 100,
    ioDiskFull = 101,
    ioBeyondIndex = 1000,       // the document holds more than its index can address
    ioOtherSystemError = 1001,  // a system error the reader has no message of its own for
};

class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int errorCode);
    int ErrorCode;
    // What the message leaves out, for those who can show more than the error box: what a path names
    // when it is no regular file ("a FIFO, not a regular file"). Empty when the message says it all.
    std::string Detail;

protected:
    // An error of the document's own, with its own message.
    EInOutError(int errorCode, const std::string& message);
};

// Raises the I/O exception that stands for the system error number.
[[noreturn]] void RaiseOsError(int osError);

// The exception of a path that names something other than a regular file, of that mode: access denied, as
// the reader says of a folder, with what the path names as its detail.
EInOutError NotRegularError(unsigned mode);
[[noreturn]] void RaiseNotRegular(unsigned mode);

// The words for a system error number, the same in both programs and every command: the reader's own
// where it has them ("File not found", "Disk full"), the system's otherwise.
std::string IoErrorText(int osError);

// The message and its detail, for a line on standard error: "File access denied (a FIFO, not a regular
// file)".
std::string Described(const EInOutError& error);
