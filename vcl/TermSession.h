// The terminal in the reader's modes and back as it was found: on the way out the program takes, and
// from the signals that end or stop it (the handlers chain to those installed before).
#pragma once

#include <string>

struct TTermModes {
    std::string Enter;  // written after the terminal's settings are saved and changed
    std::string Leave;  // written before they are restored
};

// Saves the settings of the terminal on in, makes it deliver every byte at once without echo (Ctrl+C
// and the other signal keys keep their meaning), writes modes.Enter to out and installs the handlers.
// wakeFd gets a byte whenever the terminal's size changes or the program continues after a stop.
// False when in is no terminal.
bool BeginTermSession(int in, int out, const TTermModes& modes, int wakeFd);
// Leaves the terminal as it was found; once only, whatever calls it first.
void EndTermSession();
