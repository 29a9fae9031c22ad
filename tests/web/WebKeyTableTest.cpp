// The browser backend's key translation, against the desktop backend's table for the same keys. Built
// natively: both tables are plain data, and only the backends' callbacks need emscripten or a display.
#include <gtest/gtest.h>

#include <string_view>

#include "vcl/SdlKeyTable.h"
#include "vcl/WebKeyTable.h"

namespace {

// A browser key event, and the SDL key event of the same key under the same layout and Num Lock state.
struct TKeyCase {
    std::string_view Key;   // KeyboardEvent.key
    std::string_view Code;  // KeyboardEvent.code
    SDL_Keysym Desktop;
};

constexpr SDL_Keysym Sdl(SDL_Scancode place, SDL_Keycode symbol, Uint16 mod = KMOD_NUM) {
    return {place, symbol, mod, 0};
}

TEST(WebKeyTable, KeysGiveTheDesktopsVirtualKeys) {
    const TKeyCase cases[] = {
        {"x", "KeyX", Sdl(SDL_SCANCODE_X, SDLK_x)},
        {"X", "KeyX", Sdl(SDL_SCANCODE_X, SDLK_x, KMOD_NUM | KMOD_LSHIFT)},
        {"\u2248", "KeyX", Sdl(SDL_SCANCODE_X, 0x2248)},  // a layout that types another character: by place
        {"y", "KeyZ", Sdl(SDL_SCANCODE_Z, SDLK_y)},       // a German layout
        {"1", "Digit1", Sdl(SDL_SCANCODE_1, SDLK_1)},
        {"!", "Digit1", Sdl(SDL_SCANCODE_1, SDLK_1, KMOD_NUM | KMOD_LSHIFT)},
        {"\u00e9", "Digit2", Sdl(SDL_SCANCODE_2, 0x00e9)},  // the Czech number row
        {"ArrowLeft", "ArrowLeft", Sdl(SDL_SCANCODE_LEFT, SDLK_LEFT)},
        {"PageDown", "PageDown", Sdl(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN)},
        {"Enter", "NumpadEnter", Sdl(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)},
        {"Escape", "Escape", Sdl(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
        {"F1", "F1", Sdl(SDL_SCANCODE_F1, SDLK_F1)},
        {"F4", "F4", Sdl(SDL_SCANCODE_F4, SDLK_F4)},
        {"F10", "F10", Sdl(SDL_SCANCODE_F10, SDLK_F10)},
        {"F12", "F12", Sdl(SDL_SCANCODE_F12, SDLK_F12)},
        {"+", "NumpadAdd", Sdl(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS)},
        {"-", "NumpadSubtract", Sdl(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS)},
        {"8", "Numpad8", Sdl(SDL_SCANCODE_KP_8, SDLK_KP_8)},           // Num Lock on
        {"ArrowUp", "Numpad8", Sdl(SDL_SCANCODE_KP_8, SDLK_KP_8, 0)},  // Num Lock off
        {"0", "Numpad0", Sdl(SDL_SCANCODE_KP_0, SDLK_KP_0)},
        {"Insert", "Numpad0", Sdl(SDL_SCANCODE_KP_0, SDLK_KP_0, 0)},
        {"Clear", "Numpad5", Sdl(SDL_SCANCODE_KP_5, SDLK_KP_5, 0)},
        {"Delete", "NumpadDecimal", Sdl(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0)},
        {",", "NumpadDecimal", Sdl(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD)},
        {"=", "Equal", Sdl(SDL_SCANCODE_EQUALS, SDLK_EQUALS)},
        {"AltGraph", "AltRight", Sdl(SDL_SCANCODE_RALT, SDLK_RALT)},
        {"Unidentified", "Lang1", Sdl(SDL_SCANCODE_LANG1, 0)},
    };
    for (const TKeyCase& c : cases) {
        EXPECT_EQ(VirtualKeyFor(c.Key, c.Code), VirtualKeyFor(c.Desktop)) << c.Key << " " << c.Code;
    }
}

TEST(WebKeyTable, AltGraphIsCtrlAltWhateverTheEventFlagsSay) {
    EXPECT_EQ(WebShiftState(false, false, false, true), ssCtrl | ssAlt);
    EXPECT_EQ(WebShiftState(false, true, true, true), ssCtrl | ssAlt);
    EXPECT_EQ(WebShiftState(true, false, true, false), ssShift | ssAlt);
    EXPECT_EQ(WebShiftState(false, true, false, false), ssCtrl);
}

}  // namespace
