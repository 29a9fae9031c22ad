// The few capabilities of the user's terminal the terminal backend takes from its terminfo entry
// (ncurses' terminfo library). The cells themselves are written by the backend: curses' own screen
// writes 24-bit colour only for entries that declare it, and few do (xterm-256color and tmux-256color
// do not), while COLORTERM is what such terminals announce it by.
#pragma once

#include <string>

struct TTermInfo {
    std::string EnterScreen = "\x1b[?1049h";  // the alternate screen; empty where there is none
    std::string LeaveScreen = "\x1b[?1049l";
    std::string HideCursor = "\x1b[?25l";
    std::string ShowCursor = "\x1b[?12l\x1b[?25h";
    std::string KeypadOn = "\x1b[?1h\x1b=";  // application cursor keys and keypad
    std::string KeypadOff = "\x1b[?1l\x1b>";
    std::string F1 = "\x1bOP";
    // Why the reader cannot show its screen in this terminal; empty where it can.
    std::string Refusal;
};

// The entry TERM names, with xterm's sequences (the defaults above) where the entry lacks one. A
// terminal that TERM does not name, or whose entry cannot place the cursor as ANSI terminals do (the
// backend writes their sequences), is refused.
TTermInfo ReadTermInfo(int fd);
