/*
 * Turns system error numbers and file modes into the reader's exception. IoErrorCode folds an
 * errno value into a few codes and IoErrorMessage words them; raising an error and merely wording
 * it both pass through this pair, so they agree. A number that folds to ioOtherSystemError keeps
 * the system's own text.
 */
#include "store/IoError.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

std::string IoErrorMessage(int errorCode) {
    switch (errorCode) {
        case ioFileNotFound:
            return "File not found";
        case ioAccessDenied:
            return "File access denied";
        case ioReadBeyondEnd:
            return "Read beyond end of file";
        case ioDiskFull:
            return "Disk full";
        default:
            // Codes without words here show their number: ioBeyondIndex gives "I/O error 1000".
            return "I/O error " + std::to_string(errorCode);
    }
}

int IoErrorCode(int osError) {
    switch (osError) {
        case ENOENT:
        // ENOTDIR means a parent in the path is no directory, so nothing of that name can exist.
        case ENOTDIR:
            return ioFileNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ioAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ioDiskFull;
        default:
            return ioOtherSystemError;
    }
}

// What a path names when it is not a regular file.
std::string NotRegularDetail(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder, not a regular file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    return "not a regular file";
}

}  // namespace

EInOutError::EInOutError(int errorCode)
    : std::runtime_error(IoErrorMessage(errorCode)), ErrorCode(errorCode) {}

EInOutError::EInOutError(int errorCode, const std::string& message)
    : std::runtime_error(message), ErrorCode(errorCode) {}

std::string IoErrorText(int osError) {
    int code = IoErrorCode(osError);
    return code == ioOtherSystemError ? std::strerror(osError) : IoErrorMessage(code);
}

void RaiseOsError(int osError) {
    int code = IoErrorCode(osError);
    if (code != ioOtherSystemError) throw EInOutError(code);
    // The constructor that takes a message is protected, so a derived class is needed to reach it;
    // handlers of EInOutError still catch it.
    struct ESystemError : EInOutError {
        explicit ESystemError(int osError) : EInOutError(ioOtherSystemError, std::strerror(osError)) {}
    };
    throw ESystemError(osError);
}

EInOutError NotRegularError(unsigned mode) {
    EInOutError error(ioAccessDenied);
    // Only Detail depends on the mode: what() stays "File access denied".
    error.Detail = NotRegularDetail(mode);
    return error;
}

void RaiseNotRegular(unsigned mode) {
    throw NotRegularError(mode);
}

std::string Described(const EInOutError& error) {
    return error.Detail.empty() ? error.what() : std::string(error.what()) + " (" + error.Detail + ")";
}
