// A window host without a display: it records what the form asks of the windowing system, and its
// work area and pointer state are set by the caller. Tests drive forms through it.
#pragma once

#include <string>
#include <vector>

#include "vcl/Forms.h"

class THeadlessHost : public TWindowHost {
public:
    void BoundsChanged(int left, int top, int width, int height) override {
        Bounds = {left, top, left + width, top + height};
        ++BoundsChanges;
    }
    void CloseWindow() override { ++CloseRequests; }
    void ShowError(const std::string& message) override { Errors.push_back(message); }
    TWorkArea WorkArea() const override { return Area; }
    bool LeftButtonDown() const override { return LeftButton; }

    TRect Bounds;
    int BoundsChanges = 0;
    int CloseRequests = 0;
    std::vector<std::string> Errors;
    TWorkArea Area{0, 0, 1280, 1024};
    bool LeftButton = false;
};
