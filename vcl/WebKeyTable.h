// Translation of the browser's key events into the virtual-key codes and shift states the form's
// handlers expect, the same ones the SDL backend gives for the same keys.
#pragma once

#include <optional>
#include <string_view>

#include "vcl/Forms.h"
#include "vcl/KeyRules.h"
#include "vcl/VirtualKeys.h"

struct TWebKey {
    std::string_view Code;  // KeyboardEvent.code: the key's place on the keyboard
    TKeyMeaning Meaning;
};

constexpr TWebKey WebKeyTable[] = {
    {"Backspace", {VK_BACK}},
    {"Tab", {VK_TAB}},
    {"Enter", {VK_RETURN}},
    {"NumpadEnter", {VK_RETURN}},
    {"Escape", {VK_ESCAPE}},
    {"Space", {VK_SPACE}},
    {"PageUp", {VK_PRIOR}},
    {"PageDown", {VK_NEXT}},
    {"End", {VK_END}},
    {"Home", {VK_HOME}},
    {"ArrowLeft", {VK_LEFT}},
    {"ArrowUp", {VK_UP}},
    {"ArrowRight", {VK_RIGHT}},
    {"ArrowDown", {VK_DOWN}},
    {"Insert", {VK_INSERT}},
    {"Delete", {VK_DELETE}},
    {"ContextMenu", {VK_APPS}},
    {"NumpadAdd", {VK_ADD}},
    {"NumpadSubtract", {VK_SUBTRACT}},
    {"NumpadMultiply", {VK_MULTIPLY}},
    {"NumpadDivide", {VK_DIVIDE}},
    {"Numpad0", KeypadDigit(0)},
    {"Numpad1", KeypadDigit(1)},
    {"Numpad2", KeypadDigit(2)},
    {"Numpad3", KeypadDigit(3)},
    {"Numpad4", KeypadDigit(4)},
    {"Numpad5", KeypadDigit(5)},
    {"Numpad6", KeypadDigit(6)},
    {"Numpad7", KeypadDigit(7)},
    {"Numpad8", KeypadDigit(8)},
    {"Numpad9", KeypadDigit(9)},
    {"NumpadDecimal", KeypadDecimal},
    {"F1", {FunctionKey(1)}},
    {"F2", {FunctionKey(2)}},
    {"F3", {FunctionKey(3)}},
    {"F4", {FunctionKey(4)}},
    {"F5", {FunctionKey(5)}},
    {"F6", {FunctionKey(6)}},
    {"F7", {FunctionKey(7)}},
    {"F8", {FunctionKey(8)}},
    {"F9", {FunctionKey(9)}},
    {"F10", {FunctionKey(10)}},
    {"F11", {FunctionKey(11)}},
    {"F12", {FunctionKey(12)}},
    {"Equal", {VK_OEM_PLUS}},
    {"Minus", {VK_OEM_MINUS}},
    {"Semicolon", {VK_OEM_1}},
    {"Comma", {VK_OEM_COMMA}},
    {"Period", {VK_OEM_PERIOD}},
    {"Slash", {VK_OEM_2}},
    {"Backquote", {VK_OEM_3}},
    {"BracketLeft", {VK_OEM_4}},
    {"Backslash", {VK_OEM_5}},
    {"BracketRight", {VK_OEM_6}},
    {"Quote", {VK_OEM_7}},
    {"ShiftLeft", {VK_SHIFT}},
    {"ShiftRight", {VK_SHIFT}},
    {"ControlLeft", {VK_CONTROL}},
    {"ControlRight", {VK_CONTROL}},
    {"AltLeft", {VK_MENU}},
    {"AltRight", {VK_MENU}},
    {"MetaLeft", {VK_LWIN}},
    {"MetaRight", {VK_RWIN}},
    {"CapsLock", {VK_CAPITAL}},
    {"NumLock", {VK_NUMLOCK}},
    {"ScrollLock", {VK_SCROLL}},
    {"Pause", {VK_PAUSE}},
    {"PrintScreen", {VK_SNAPSHOT}},
    {"NumpadClear", {VK_CLEAR}},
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
        return VirtualKeyUnderNumLock(entry.Meaning, key.size() == 1);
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
