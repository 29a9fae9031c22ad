// Virtual-key codes the form never names but a handler may still see, for every backend's key table.
#pragma once

#include "vcl/Forms.h"

enum : WORD {
    VK_CLEAR = 12,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_SNAPSHOT = 44,
    VK_LWIN = 91,
    VK_RWIN = 92,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_OEM_1 = 186,
    VK_OEM_COMMA = 188,
    VK_OEM_PERIOD = 190,
    VK_OEM_2 = 191,
    VK_OEM_3 = 192,
    VK_OEM_4 = 219,
    VK_OEM_5 = 220,
    VK_OEM_6 = 221,
    VK_OEM_7 = 222,
};
