/*
 * Overlays the terminal's terminfo strings on the defaults of TTermInfo.
 */
#include "vcl/TermInfo.h"

#include <curses.h>
#include <term.h>

namespace {

void Take(std::string& into, const char* name) {
    char* value = tigetstr(name);
    // Null means the capability is absent, -1 that it is no string capability; both keep the
    // default.
    if (value != nullptr && value != reinterpret_cast<char*>(-1)) into = value;
}

}  // namespace

TTermInfo ReadTermInfo(int fd) {
    TTermInfo info;
    int error = 0;
    // Given an error pointer, setupterm returns on failure instead of ending the program.
    if (setupterm(nullptr, fd, &error) != OK) return info;
    Take(info.EnterScreen, "smcup");
    Take(info.LeaveScreen, "rmcup");
    Take(info.HideCursor, "civis");
    Take(info.ShowCursor, "cnorm");
    Take(info.KeypadOn, "smkx");
    Take(info.KeypadOff, "rmkx");
    Take(info.F1, "kf1");
    // An entry without an alternate screen (the Linux console) leaves nothing to switch.
    if (tigetstr("smcup") == nullptr) info.EnterScreen.clear(), info.LeaveScreen.clear();
    // The strings are already copied into info.
    del_curterm(cur_term);
    return info;
}
