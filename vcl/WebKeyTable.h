// Translation of the browser's key events into the virtual-key codes and shift states the form's
// handlers expect, the same ones the SDL backend gives for the same keys.
#pragma once

#include <optional>
#include <string_view>

#include "vcl/Forms.h"
#include "vcl/VirtualKeys.h"

struct TWebKey {
    std::string_view Code;  // KeyboardEvent.code: the key's place on the keyboard
    WORD Vk;
    WORD VkNumLockOff = 0;  // the keypad's second meaning while Num Lock is off; 0: same as Vk
};

constexpr TWebKey WebKeyTable[] = {
    {"Backspace", VK_BACK},
    {"Tab", VK_TAB},
    {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},
    {"Escape", VK_ESCAPE},
    {"Space", VK_SPACE},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"End", VK_END},
    {"Home", VK_HOME},
    {"ArrowLeft", VK_LEFT},
    {"ArrowUp", VK_UP},
    {"ArrowRight", VK_RIGHT},
    {"ArrowDown", VK_DOWN},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
    {"ContextMenu", VK_APPS},
    {"NumpadAdd", VK_ADD},
    {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadMultiply", VK_MULTIPLY},
    {"NumpadDivide", VK_DIVIDE},
    {"Numpad0", VK_NUMPAD0, VK_INSERT},
    {"Numpad1", VK_NUMPAD0 + 1, VK_END},
    {"Numpad2", VK_NUMPAD0 + 2, VK_DOWN},
    {"Numpad3", VK_NUMPAD0 + 3, VK_NEXT},
    {"Numpad4", VK_NUMPAD0 + 4, VK_LEFT},
    {"Numpad5", VK_NUMPAD0 + 5, VK_CLEAR},
    {"Numpad6", VK_NUMPAD0 + 6, VK_RIGHT},
    {"Numpad7", VK_NUMPAD0 + 7, VK_HOME},
    {"Numpad8", VK_NUMPAD0 + 8, VK_UP},
    {"Numpad9", VK_NUMPAD0 + 9, VK_PRIOR},
    {"NumpadDecimal", VK_DECIMAL, VK_DELETE},
    {"F1", VK_F1},
    {"F2", VK_F1 + 1},
    {"F3", VK_F1 + 2},
    {"F4", VK_F4},
    {"F5", VK_F1 + 4},
    {"F6", VK_F1 + 5},
    {"F7", VK_F1 + 6},
    {"F8", VK_F1 + 7},
    {"F9", VK_F1 + 8},
    {"F10", VK_F10},
    {"F11", VK_F1 + 10},
    {"F12", VK_F1 + 11},
    {"Equal", VK_OEM_PLUS},
    {"Minus", VK_OEM_MINUS},
    {"Semicolon", VK_OEM_1},
    {"Comma", VK_OEM_COMMA},
    {"Period", VK_OEM_PERIOD},
    {"Slash", VK_OEM_2},
    {"Backquote", VK_OEM_3},
    {"BracketLeft", VK_OEM_4},
    {"Backslash", VK_OEM_5},
    {"BracketRight", VK_OEM_6},
    {"Quote", VK_OEM_7},
    {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT},
    {"ControlLeft", VK_CONTROL},
    {"ControlRight", VK_CONTROL},
    {"AltLeft", VK_MENU},
    {"AltRight", VK_MENU},
    {"MetaLeft", VK_LWIN},
    {"MetaRight", VK_RWIN},
    {"CapsLock", VK_CAPITAL},
    {"NumLock", VK_NUMLOCK},
    {"ScrollLock", VK_SCROLL},
    {"Pause", VK_PAUSE},
    {"PrintScreen", VK_SNAPSHOT},
    {"NumpadClear", VK_CLEAR},
};

// Keys of the main block by their place on the keyboard ("KeyA", "Digit1"): what a layout whose letter
// or digit keys type other characters still reports.
constexpr WORD VirtualKeyOfPlace(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return code[3];
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') return code[5];
    return 0;
}

// The virtual-key code of a key event, 0 for a key that has none. `key` is what the key types under the
// layout (KeyboardEvent.key): a letter or digit goes by it, as SDL goes by the layout's symbol; the
// others go by their place. A keypad digit key types its digit only while Num Lock is on.
constexpr WORD VirtualKeyFor(std::string_view key, std::string_view code) {
    if (key.size() == 1) {
        char c = key[0];
        if (c >= 'a' && c <= 'z') return 'A' + (c - 'a');
        if (c >= 'A' && c <= 'Z') return c;
        if (c >= '0' && c <= '9' && !code.starts_with("Numpad")) return c;
    }
    for (const TWebKey& entry : WebKeyTable) {
        if (entry.Code != code) continue;
        bool numLockOff = key.size() != 1;
        return numLockOff && entry.VkNumLockOff ? entry.VkNumLockOff : entry.Vk;
    }
    return VirtualKeyOfPlace(code);
}

// The browser reports AltGr as a key of its own ("AltGraph") whose modifier the event flags leave out
// on some platforms and give as Ctrl+Alt on others; it reaches the form as Ctrl+Alt either way, as on
// the desktop.
constexpr TShiftState WebShiftState(bool shift, bool ctrl, bool alt, bool altGraph) {
    TShiftState state = 0;
    if (shift) state |= ssShift;
    if (ctrl || altGraph) state |= ssCtrl;
    if (alt || altGraph) state |= ssAlt;
    return state;
}

// The mouse button of a browser event's button number (0 main, 1 middle, 2 secondary); others are none.
constexpr std::optional<TMouseButton> WebMouseButton(int button) {
    switch (button) {
        case 0:
            return TMouseButton::mbLeft;
        case 1:
            return TMouseButton::mbMiddle;
        case 2:
            return TMouseButton::mbRight;
        default:
            return std::nullopt;
    }
}
