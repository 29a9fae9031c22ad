// The headless host with the form's drawing also kept as the cells a terminal shows: for the tests and
// benchmarks that compare the terminal's cells with the form's pixels or count the bytes they take.
#pragma once

#include "vcl/HeadlessHost.h"
#include "vcl/TermCells.h"

class TCellHost : public THeadlessHost {
public:
    TCellGrid Grid;  // follows the form once Grid.Follow(form) is called
};
