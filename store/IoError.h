// The reader's I/O exception: every failing file operation raises it, and its message names the failure.
#pragma once

#include <stdexcept>

enum TIoErrorCode : int {
    ioFileNotFound = 2,
    ioAccessDenied = 5,
    ioReadBeyondEnd = 100,
    ioDiskFull = 101,
};

class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int errorCode);
    int ErrorCode;
};

// Raises the I/O exception that stands for the system error number.
[[noreturn]] void RaiseOsError(int osError);
