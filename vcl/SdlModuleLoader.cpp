// Finds and loads the SDL backend's module. It is installed in the package's library folder, found from
// the program's own place so that any prefix works; in a build tree it lies beside the program.
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "vcl/WindowSystems.h"

#ifndef FOLIANTA_MODULE_DIR
#error "FOLIANTA_MODULE_DIR, the module's folder relative to the program's, is defined by the build"
#endif

namespace {

// The folder of the running program, with a trailing slash; empty when the system does not say.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return "";
    std::string program(path.data(), static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

}  // namespace

TWindowOpening OpenSdlModule() {
    std::string folder = ProgramFolder();
    std::string installed = folder + FOLIANTA_MODULE_DIR "/" + SdlModuleName;
    void* module = nullptr;
    std::string why;
    for (const std::string& path : {installed, folder + SdlModuleName}) {
        if (access(path.c_str(), F_OK) != 0) continue;
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module) break;
        why = dlerror();
    }
    if (!module)
        return {nullptr,
                "the window's module cannot be loaded: " + (why.empty() ? installed + " is missing" : why)};
    auto entry = reinterpret_cast<TSdlModuleEntry>(dlsym(module, SdlModuleEntry));
    if (!entry) {
        std::string missing = dlerror();
        dlclose(module);
        return {nullptr, "the window's module cannot be loaded: " + missing};
    }
    TWindowOpening opening;
    entry(opening);
    // Kept loaded while its window system lives, which is until the program ends.
    if (!opening.System) dlclose(module);
    return opening;
}
