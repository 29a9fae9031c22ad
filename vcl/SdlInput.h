// What the backend reads from the window system's own input events, where SDL's view differs.
#pragma once

#include <SDL.h>

#include <optional>

struct TWindowSystemInput {
    // False for events that are no key or pointer input.
    bool Input = false;
    bool KeyPressed = false;
    // The modifiers held as the event happened (a modifier's own press included), as SDL's bits, with
    // the keyboard's third level (AltGr) as KMOD_MODE. SDL keeps its own record of held keys, which it
    // rewrites from the live keyboard when the window gets focus, before it has read the events queued
    // until then.
    Uint16 Mod = KMOD_NONE;
};

// The input an event of the window system carries; nothing where the window system is not X11.
std::optional<TWindowSystemInput> WindowSystemInputIn(const SDL_SysWMmsg* message);
