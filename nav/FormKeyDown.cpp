/*
 * Turns a key press into a call of one TForm1 method by searching a fixed table. The position on
 * the page is recorded first, then the first row whose key and modifier test both match runs its
 * action. A key without such a row does nothing more.
 */
#include "shell/Unit1.h"

namespace {

// How a key command tests the modifiers: not at all, or the whole set for equality.
enum class TModifierTest { Any, None, ExactlyCtrl, ExactlyAlt };

struct TKeyCommand {
    WORD Key;
    TModifierTest Test;
    void (TForm1::*Action)();
};

constexpr WORD VK_X = 'X';

// VK_ADD without modifiers reaches FontLarger, with Ctrl alone MoreRows, and with Ctrl and Shift
// together neither, since both tests compare the whole set.
constexpr TKeyCommand KeyTable[] = {
    {VK_BACK, TModifierTest::Any, &TForm1::GoBack},
    {VK_RETURN, TModifierTest::Any, &TForm1::FollowSelectedLink},
    {VK_ESCAPE, TModifierTest::Any, &TForm1::GoBack},
    {VK_PRIOR, TModifierTest::Any, &TForm1::PageUp},
    {VK_NEXT, TModifierTest::Any, &TForm1::PageDown},
    {VK_LEFT, TModifierTest::Any, &TForm1::SelectPreviousLink},
    {VK_UP, TModifierTest::Any, &TForm1::LinkLineUp},
    {VK_RIGHT, TModifierTest::Any, &TForm1::SelectNextLink},
    {VK_DOWN, TModifierTest::Any, &TForm1::LinkLineDown},
    {VK_X, TModifierTest::ExactlyAlt, &TForm1::Close},
    {VK_ADD, TModifierTest::None, &TForm1::FontLarger},
    {VK_ADD, TModifierTest::ExactlyCtrl, &TForm1::MoreRows},
    {VK_SUBTRACT, TModifierTest::None, &TForm1::FontSmaller},
    {VK_SUBTRACT, TModifierTest::ExactlyCtrl, &TForm1::FewerRows},
    {VK_F1, TModifierTest::Any, &TForm1::OpenHelp},
};

bool Passes(TModifierTest test, TShiftState Shift) {
    switch (test) {
        case TModifierTest::Any:
            return true;
        case TModifierTest::None:
            return Shift == 0;
        case TModifierTest::ExactlyCtrl:
            return Shift == ssCtrl;
        case TModifierTest::ExactlyAlt:
            return Shift == ssAlt;
    }
    return false;
}

}  // namespace

void TForm1::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
    // An action that opens a page pushes CurrentPage, so its link and top line must be up to date
    // before the action runs.
    RecordPage();
    for (const TKeyCommand& command : KeyTable)
        if (command.Key == Key && Passes(command.Test, Shift)) {
            (this->*command.Action)();
            return;
        }
}
