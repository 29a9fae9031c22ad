// The entry of the SDL backend's module, which the desktop program looks up by name once it has
// loaded the module (vcl/SdlModuleLoader.cpp).
#include "vcl/WindowSystems.h"

extern "C" __attribute__((visibility("default"))) void FoliantaOpenSdlWindowSystem(TWindowOpening& opening) {
    opening = OpenSdlWindowSystem();
}
