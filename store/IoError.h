// The reader's I/O exception: every failing file operation raises it, and its message names the failure.
#pragma once

#include <stdexcept>
#include <string>

enum TIoErrorCode : int {
    ioFileNotFound = 2,
    ioAccessDenied = 5,
    ioReadBeyondEnd = 100,
    ioDiskFull = 101,
    ioBeyondIndex = 1000,  // the document holds more than its index can address
};

class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int errorCode);
    int ErrorCode;

protected:
    // An error of the document's own, with its own message.
    EInOutError(int errorCode, const std::string& message);
};

// Raises the I/O exception that stands for the system error number.
[[noreturn]] void RaiseOsError(int osError);
