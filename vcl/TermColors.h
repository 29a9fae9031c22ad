// The screen's colours as a terminal shows them: the palette's exact colours where the terminal takes
// 24-bit colour, otherwise the 16 ANSI colours.
#pragma once

#include <string>

#include "vcl/Graphics.h"

enum class TColorDepth { Ansi16, Direct };

// What COLORTERM announces: "truecolor" or "24bit" for 24-bit colour.
TColorDepth ColorDepthAnnounced(const char* colorTerm);

// Appends the SGR sequence that sets the text colour, the background, or both (either may be left out).
void AppendColors(std::string& out, TColorDepth depth, const TColor* text, const TColor* back);
