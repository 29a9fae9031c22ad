// The desktop program's choice of backend, in the order a user expects: a window where one can be
// opened; else the terminal the program runs in, with a note of why no window opened where a display
// was named; else a refusal that names both ways. The terminal is also what is asked for with
// --terminal. Without a display named, the window's module is not even loaded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vcl/WindowSystems.h"

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL_VIDEODRIVER names a driver of SDL's own choosing; the SDL backend takes it as a display.
bool DisplayNamed() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER");
}

constexpr const char* BothWays =
    "the reader needs a display for its window, or standard input and output that are a terminal to "
    "read in (folianta --terminal)";

}  // namespace

std::unique_ptr<TWindowSystem> MakeWindowSystem(TScreenChoice choice) {
    bool terminal = StandardStreamsAreTerminal();
    if (choice == TScreenChoice::Terminal) {
        if (!terminal)
            throw ENoScreen(
                "cannot show the reader in the terminal: its standard input and output are not "
                "both a terminal");
        return MakeTermWindowSystem();
    }
    if (!DisplayNamed() && terminal) return MakeTermWindowSystem();
    TWindowOpening window = DisplayNamed() ? OpenSdlModule() : TWindowOpening{nullptr, NoDisplayNamed};
    if (window.System) return std::move(window.System);
    if (!terminal) throw ENoScreen("cannot open a window: " + window.Refused + "; " + BothWays);
    std::fprintf(stderr, "folianta: no window: %s; reading in this terminal\n", window.Refused.c_str());
    return MakeTermWindowSystem();
}
