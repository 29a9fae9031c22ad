// The message a terminal too small for the screen shows in its stead: the size it has, the size the
// screen needs and what to do, wrapped at word boundaries and centred on whatever size it has.
#pragma once

#include <string>
#include <vector>

#include "vcl/Forms.h"

struct TPlacedLine {
    int Column = 0;  // from 0
    int Row = 0;
    std::string Text;  // UTF-8
    friend bool operator==(const TPlacedLine&, const TPlacedLine&) = default;
};

// The lines of the message on a terminal of the size it has, for a screen of at least the size it
// needs. Its sentences go in order of need, the sizes first; a sentence the rows have no room for is
// left out, never cut, so that a terminal of 20 by 5 cells still shows the whole message.
std::vector<TPlacedLine> TooSmallMessage(TTextGrid has, TTextGrid needs);
