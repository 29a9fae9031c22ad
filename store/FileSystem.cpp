/*
 * Both queries ask stat afresh on each call, and it follows symbolic links, so a link counts as
 * its target.
 */
#include "store/FileSystem.h"

#include <sys/stat.h>

std::int32_t DataFileSize(const std::string& name) {
    struct stat info;
    if (stat(name.c_str(), &info) != 0) return -1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(info.st_size));
}

bool FileExists(const std::string& name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
