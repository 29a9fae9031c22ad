// The backends the desktop program chooses between, and what the choice reads.
#pragma once

#include <memory>
#include <string>

#include "vcl/Application.h"

std::unique_ptr<TWindowSystem> MakeTermWindowSystem();

// Whether the standard input and output are both a terminal.
bool StandardStreamsAreTerminal();

// Why no window opens where no display is named.
inline constexpr const char* NoDisplayNamed = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";

// The SDL backend started on a display, or why it could not start (and then no backend).
struct TWindowOpening {
    std::unique_ptr<TWindowSystem> System;
    std::string Refused;
};

// Defined by the SDL backend.
TWindowOpening OpenSdlWindowSystem();

// The SDL backend lives in a module of its own, loaded only when a window is to open, so that the reader
// in a terminal maps no library of the window system. The module's file name, and the one function it
// exports, by its C name.
inline constexpr const char* SdlModuleName = "folianta-sdl.so";
inline constexpr const char* SdlModuleEntry = "FoliantaOpenSdlWindowSystem";
using TSdlModuleEntry = void (*)(TWindowOpening& opening);

// Loads the module from where the program is installed (or, in a build tree, beside the program) and
// opens its window system; the module is unloaded again when that fails.
TWindowOpening OpenSdlModule();
