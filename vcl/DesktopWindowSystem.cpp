// The desktop program's choice of backend: a window where there is a display, the terminal where there
// is none and the program runs in one, or the terminal where it is asked for.
#include <cstdio>
#include <cstdlib>

#include "vcl/WindowSystems.h"

namespace {

// SDL_VIDEODRIVER names a driver of SDL's own choosing; the SDL backend takes it as a display.
bool DisplayNamed() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

}  // namespace

std::unique_ptr<TWindowSystem> MakeWindowSystem(TScreenChoice choice) {
    bool terminal = StandardStreamsAreTerminal();
    if (choice == TScreenChoice::Terminal && !terminal) {
        std::fprintf(stderr,
                     "folianta: cannot show the reader in the terminal: its standard input and output "
                     "are not both a terminal\n");
        std::exit(1);
    }
    // Without either, the window is still what is tried, and its message says why it cannot open.
    if (choice == TScreenChoice::Terminal || (!DisplayNamed() && terminal)) return MakeTermWindowSystem();
    return MakeSdlWindowSystem();
}
