// The one thing the backend reads from X11 itself. Kept apart and without the form's headers: X11's
// macros (Expose among them) clash with the form's names.
#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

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

}  // namespace

std::optional<bool> LevelThreeShiftedIn(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& event = message->msg.x11.event;
    std::optional<TX11Input> input = X11InputOf(event);
    if (!input) return std::nullopt;
    Display* display = event.xany.display;
    unsigned levelThree = XkbKeysymToModifiers(display, XK_ISO_Level3_Shift);
    // A key event carries the state from before the key, so the level-three key's own press counts too.
    bool isLevelThreeKey = input->Keycode && event.type == KeyPress &&
                           XkbKeycodeToKeysym(display, input->Keycode, XkbGroupForCoreState(input->State),
                                              0) == XK_ISO_Level3_Shift;
    return (levelThree && (input->State & levelThree)) || isLevelThreeKey;
}
#else
std::optional<bool> LevelThreeShiftedIn(const SDL_SysWMmsg*) {
    return std::nullopt;
}
#endif
