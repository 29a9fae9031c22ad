// Translation of SDL key events into the virtual-key codes and shift states the form's handlers expect.
#pragma once

#include <SDL.h>

#include "vcl/Forms.h"
#include "vcl/KeyRules.h"
#include "vcl/VirtualKeys.h"

struct TSdlKey {
    SDL_Keycode Key;
    TKeyMeaning Meaning;
};

constexpr TSdlKey SdlKeyTable[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_KP_0, KeypadDigit(0)},
    {SDLK_KP_1, KeypadDigit(1)},
    {SDLK_KP_2, KeypadDigit(2)},
    {SDLK_KP_3, KeypadDigit(3)},
    {SDLK_KP_4, KeypadDigit(4)},
    {SDLK_KP_5, KeypadDigit(5)},
    {SDLK_KP_6, KeypadDigit(6)},
    {SDLK_KP_7, KeypadDigit(7)},
    {SDLK_KP_8, KeypadDigit(8)},
    {SDLK_KP_9, KeypadDigit(9)},
    {SDLK_KP_PERIOD, KeypadDecimal},
    {SDLK_F1, {FunctionKey(1)}},
    {SDLK_F2, {FunctionKey(2)}},
    {SDLK_F3, {FunctionKey(3)}},
    {SDLK_F4, {FunctionKey(4)}},
    {SDLK_F5, {FunctionKey(5)}},
    {SDLK_F6, {FunctionKey(6)}},
    {SDLK_F7, {FunctionKey(7)}},
    {SDLK_F8, {FunctionKey(8)}},
    {SDLK_F9, {FunctionKey(9)}},
    {SDLK_F10, {FunctionKey(10)}},
    {SDLK_F11, {FunctionKey(11)}},
    {SDLK_F12, {FunctionKey(12)}},
    {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_PLUS, VK_OEM_PLUS},
    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_MODE, VK_MENU},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_CLEAR, VK_CLEAR},
};

// Keys of the main block by their place on the keyboard: what a layout whose letter or digit keys
// type other characters (the number row of a Czech keyboard types accented letters) still reports.
constexpr WORD VirtualKeyOfPlace(SDL_Scancode place) {
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) return 'A' + (place - SDL_SCANCODE_A);
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) return '1' + (place - SDL_SCANCODE_1);
    if (place == SDL_SCANCODE_0) return '0';
    return 0;
}

// The virtual-key code of a key, 0 for a key that has none.
constexpr WORD VirtualKeyFor(const SDL_Keysym& key) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return key.sym;
    for (const TSdlKey& entry : SdlKeyTable) {
        if (entry.Key != key.sym) continue;
        return VirtualKeyUnderNumLock(entry.Meaning, (key.mod & KMOD_NUM) != 0);
    }
    return VirtualKeyOfPlace(key.scancode);
}

// AltGr reaches the form as Ctrl+Alt, the way the original platform reports it. SDL names it KMOD_MODE;
// so does the X11 reading of the backend, since SDL reports right Alt as KMOD_RALT also where the layout
// makes it AltGr.
constexpr TShiftState ShiftStateFor(Uint16 mod) {
    TShiftState shift = 0;
    if (mod & KMOD_SHIFT) shift |= ssShift;
    if (mod & KMOD_CTRL) shift |= ssCtrl;
    if (mod & KMOD_ALT) shift |= ssAlt;
    if (mod & KMOD_MODE) shift |= ssCtrl | ssAlt;
    return shift;
}
