#include "vcl/TermInfo.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace {

bool Present(const char* value) {
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

void Take(std::string& into, const char* name) {
    if (char* value = tigetstr(name); Present(value)) into = value;
}

// A capability's text without its padding ("$<5>"), which only slow terminals need.
std::string Unpadded(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (c[0] == '$' && c[1] == '<') {
            while (*c && *c != '>') ++c;
            if (!*c) break;
            continue;
        }
        out += *c;
    }
    return out;
}

// Why an entry cannot show the screen: it cannot place the cursor (a dumb terminal, a printing one), or
// places it otherwise than with the ANSI sequence the backend writes.
std::string RefusalOf(const std::string& term) {
    char* cup = tigetstr("cup");
    if (!Present(cup)) return "TERM=" + term + " cannot move its cursor (its terminfo entry has no cup)";
    if (Unpadded(tiparm(cup, 4, 9)) != "\x1b[5;10H")
        return "TERM=" + term + " moves its cursor otherwise than ANSI terminals do";
    return "";
}

}  // namespace

TTermInfo ReadTermInfo(int fd) {
    TTermInfo info;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        info.Refusal = "TERM is not set, so the kind of terminal is unknown";
        return info;
    }
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        std::string named = "TERM=" + std::string(term);
        info.Refusal = error == -1  ? "no terminfo database was found"
                       : error == 1 ? named + " is a printing terminal"
                                    : named + " names no terminal the terminfo database describes";
        return info;
    }
    info.Refusal = RefusalOf(term);
    Take(info.EnterScreen, "smcup");
    Take(info.LeaveScreen, "rmcup");
    Take(info.HideCursor, "civis");
    Take(info.ShowCursor, "cnorm");
    Take(info.KeypadOn, "smkx");
    Take(info.KeypadOff, "rmkx");
    Take(info.F1, "kf1");
    // An entry without an alternate screen (the Linux console, vt100) leaves nothing to switch.
    if (!Present(tigetstr("smcup"))) info.EnterScreen.clear(), info.LeaveScreen.clear();
    del_curterm(cur_term);
    return info;
}
