#include "store/IoError.h"

#include <cerrno>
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
            return "I/O error " + std::to_string(errorCode);
    }
}

int IoErrorCode(int osError) {
    switch (osError) {
        case ENOENT:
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
            return osError;
    }
}

}  // namespace

EInOutError::EInOutError(int errorCode)
    : std::runtime_error(IoErrorMessage(errorCode)), ErrorCode(errorCode) {}

EInOutError::EInOutError(int errorCode, const std::string& message)
    : std::runtime_error(message), ErrorCode(errorCode) {}

void RaiseOsError(int osError) {
    throw EInOutError(IoErrorCode(osError));
}
