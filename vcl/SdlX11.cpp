// The one thing the backend reads from X11 itself. Kept apart and without the form's headers: X11's
// macros (Expose among them) clash with the form's names.
#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

#include "vcl/SdlInput.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

// The modifier state an X input event was sent with, and the key it is about (0 for the pointer's).
struct TX11Input {
    unsigned State;
    unsigned Keycode;
};

std::optional<TX11Input> X11InputOf(const XEvent& event) {
    switch (event.type) {
        case KeyPress:
        case KeyRelease:
            return TX11Input{event.xkey.state, event.xkey.keycode};
        case ButtonPress:
        case ButtonRelease:
            return TX11Input{event.xbutton.state, 0};
        case MotionNotify:
            return TX11Input{event.xmotion.state, 0};
        default:
            return std::nullopt;
    }
}

unsigned ModifiersOf(Display* display, KeySym first, KeySym second) {
    return XkbKeysymToModifiers(display, first) | XkbKeysymToModifiers(display, second);
}

// The X modifier state as SDL's modifier bits, with the keyboard's third level (AltGr) as KMOD_MODE.
Uint16 SdlModOf(Display* display, unsigned state) {
    Uint16 mod = KMOD_NONE;
    if (state & ShiftMask) mod |= KMOD_SHIFT;
    if (state & ControlMask) mod |= KMOD_CTRL;
    if (state & ModifiersOf(display, XK_Alt_L, XK_Alt_R)) mod |= KMOD_ALT;
    if (state & ModifiersOf(display, XK_ISO_Level3_Shift, XK_Mode_switch)) mod |= KMOD_MODE;
    return mod;
}

}  // namespace

std::optional<TWindowSystemInput> WindowSystemInputIn(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& event = message->msg.x11.event;
    std::optional<TX11Input> input = X11InputOf(event);
    if (!input) return TWindowSystemInput{};
    Display* display = event.xany.display;
    unsigned state = input->State;
    // A key event carries the state from before the key, so a modifier's own press counts too.
    if (event.type == KeyPress) {
        KeySym key = XkbKeycodeToKeysym(display, input->Keycode, XkbGroupForCoreState(state), 0);
        state |= XkbKeysymToModifiers(display, key);
    }
    return TWindowSystemInput{true, event.type == KeyPress, SdlModOf(display, state)};
}
#else
std::optional<TWindowSystemInput> WindowSystemInputIn(const SDL_SysWMmsg*) {
    return std::nullopt;
}
#endif
