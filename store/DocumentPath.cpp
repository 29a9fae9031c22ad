// POSIX stat rather than std::filesystem, which would add to the size of the browser's build.
#include "store/DocumentPath.h"

#include <sys/stat.h>

#include "store/PageIndex.h"

namespace {

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string DocumentPathFor(const std::optional<std::string>& named) {
    if (!named) return DataFileName;
    if (!IsDirectory(*named)) return *named;
    return *named + (named->ends_with('/') ? "" : "/") + DataFileName;
}
