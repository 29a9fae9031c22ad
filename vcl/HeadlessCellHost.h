// The headless host with the form's drawing also kept as the cells a terminal shows: for the tests and
// benchmarks that compare the terminal's cells with the form's pixels or count the bytes they take.
#pragma once

#include "vcl/HeadlessHost.h"
#include "vcl/TermCells.h"

class TCellHost : public THeadlessHost {
public:
    void BoundsChanged(int left, int top, int width, int height) override {
        THeadlessHost::BoundsChanged(left, top, width, height);
        if (Canvas) Grid.FitTo(*Canvas);
    }
    TCellGrid Grid;
    const TCanvas* Canvas = nullptr;  // the canvas the grid follows, once the form has one
};
