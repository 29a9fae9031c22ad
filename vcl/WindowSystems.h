// The backends the desktop program is linked with, and what the choice between them reads.
#pragma once

#include <memory>

#include "vcl/Application.h"

std::unique_ptr<TWindowSystem> MakeSdlWindowSystem();
std::unique_ptr<TWindowSystem> MakeTermWindowSystem();

// Whether the standard input and output are both a terminal.
bool StandardStreamsAreTerminal();
