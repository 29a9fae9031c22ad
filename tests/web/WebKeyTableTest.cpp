// The browser backend's key translation, against the virtual keys the desktop backend gives for the
// same keys. Built natively: the table is plain data, and only the backend's callbacks need emscripten.
#include <gtest/gtest.h>

#include <string_view>

#include "vcl/WebKeyTable.h"

namespace {

struct TKeyCase {
    std::string_view Key;   // KeyboardEvent.key
    std::string_view Code;  // KeyboardEvent.code
    WORD Vk;
};

TEST(WebKeyTable, KeysGiveTheDesktopsVirtualKeys) {
    const TKeyCase cases[] = {
        {"x", "KeyX", 'X'},
        {"X", "KeyX", 'X'},       // with Shift
        {"\u2248", "KeyX", 'X'},  // a layout or Alt that types another character: by place
        {"y", "KeyZ", 'Y'},       // a German layout: the layout's letter, as SDL's symbol
        {"1", "Digit1", '1'},
        {"!", "Digit1", '1'},       // Shift+1
        {"\u00e9", "Digit2", '2'},  // the Czech number row
        {"ArrowLeft", "ArrowLeft", VK_LEFT},
        {"PageDown", "PageDown", VK_NEXT},
        {"Enter", "NumpadEnter", VK_RETURN},
        {"Escape", "Escape", VK_ESCAPE},
        {"F1", "F1", VK_F1},
        {"+", "NumpadAdd", VK_ADD},
        {"-", "NumpadSubtract", VK_SUBTRACT},
        {"8", "Numpad8", VK_NUMPAD0 + 8},  // Num Lock on
        {"ArrowUp", "Numpad8", VK_UP},     // Num Lock off
        {"Clear", "Numpad5", VK_CLEAR},
        {"Delete", "NumpadDecimal", VK_DELETE},
        {"=", "Equal", VK_OEM_PLUS},
        {"AltGraph", "AltRight", VK_MENU},
        {"Unidentified", "Lang1", 0},
    };
    for (const TKeyCase& c : cases) {
        EXPECT_EQ(VirtualKeyFor(c.Key, c.Code), c.Vk) << c.Key << " " << c.Code;
    }
}

TEST(WebKeyTable, AltGraphIsCtrlAltWhateverTheEventFlagsSay) {
    EXPECT_EQ(WebShiftState(false, false, false, true), ssCtrl | ssAlt);
    EXPECT_EQ(WebShiftState(false, true, true, true), ssCtrl | ssAlt);
    EXPECT_EQ(WebShiftState(true, false, true, false), ssShift | ssAlt);
    EXPECT_EQ(WebShiftState(false, true, false, false), ssCtrl);
}

}  // namespace
