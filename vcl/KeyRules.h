// The key rules every backend's key table shares: the keypad's two meanings under Num Lock and the
// numbering of the function keys.
#pragma once

#include "vcl/Forms.h"
#include "vcl/VirtualKeys.h"

// A key's virtual key, and the second meaning a keypad key has while Num Lock is off (0: none).
struct TKeyMeaning {
    WORD Vk;
    WORD VkNumLockOff = 0;
};

// The keypad's digit keys: the digit with Num Lock on, the cursor key printed beside it with it off.
constexpr TKeyMeaning KeypadDigit(int digit) {
    constexpr WORD numLockOff[10] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                     VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
    return {static_cast<WORD>(VK_NUMPAD0 + digit), numLockOff[digit]};
}
constexpr TKeyMeaning KeypadDecimal{VK_DECIMAL, VK_DELETE};

// The virtual key of a key under the Num Lock state.
constexpr WORD VirtualKeyUnderNumLock(const TKeyMeaning& key, bool numLockOn) {
    return !numLockOn && key.VkNumLockOff ? key.VkNumLockOff : key.Vk;
}

// F1 to F12 (and the F13 to F24 some keyboards have) are consecutive virtual keys.
constexpr WORD FunctionKey(int number) {
    return static_cast<WORD>(VK_F1 + number - 1);
}
static_assert(FunctionKey(4) == VK_F4 && FunctionKey(10) == VK_F10);
