#include "vcl/Forms.h"

#include <algorithm>
#include <cstdlib>

TForm::TForm(TWindowHost& host, int left, int top, int clientWidth, int clientHeight)
    : Canvas(&canvas_),
      host_(host),
      canvas_(clientWidth, clientHeight, host.ShowsPixels()),
      left_(left),
      top_(top),
      width_(clientWidth + TFrame::ExtraWidth),
      height_(clientHeight + TFrame::ExtraHeight) {}

namespace {

// No display shows more than this many pixels along a side; the canvas keeps no more, so that a window
// grown without limit (the font can be enlarged without end) never asks for gigabytes of pixels.
constexpr int MaxCanvasSide = 8192;

int CanvasSide(int clientSide) {
    return std::clamp(clientSide, 0, MaxCanvasSide);
}

}  // namespace

void TForm::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    canvas_.SetSize(CanvasSide(ClientWidth()), CanvasSide(ClientHeight()));
    host_.BoundsChanged(left_, top_, width_, height_);
}

void TForm::Close() {
    if (closed_) return;
    closed_ = true;
    host_.CloseWindow();
}

void TForm::Paint() {
    DoPaint();
}

void TForm::Repaint() {
    // The window's own background erase: black, whatever brush the canvas holds.
    TColor brush = canvas_.Brush.Color;
    canvas_.Brush.Color = clBlack;
    canvas_.FillRect({0, 0, canvas_.Width(), canvas_.Height()});
    canvas_.Brush.Color = brush;
    DoPaint();
}

short TForm::GetAsyncKeyState(int virtualKey) const {
    if (virtualKey == VK_LBUTTON && host_.LeftButtonDown()) return static_cast<short>(0x8000);
    return 0;
}

template <typename Handler>
void TForm::guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TForm::HandleException(const std::exception& e) {
    std::string message = e.what();
    if (message.empty() || message.back() != '.') message += '.';
    host_.ShowError(message);
}

void TForm::Create() {
    guarded([&] { DoCreate(); });
}

void TForm::KeyDown(WORD key, TShiftState shift) {
    guarded([&] { DoKeyDown(key, shift); });
    // The window's default key processing after the handler: Alt+F4 closes, and the context-menu key
    // and Shift+F10 ask for the context menu.
    if (key == VK_F4 && (shift & ssAlt)) Close();
    if (key == VK_APPS || (key == VK_F10 && shift == ssShift)) ContextPopup();
}

void TForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    guarded([&] { DoMouseDown(button, shift, x, y); });
}

void TForm::MouseUp(TMouseButton button, TShiftState, int x, int y) {
    bool overClient = x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight();
    if (button == TMouseButton::mbRight && overClient) ContextPopup();
}

void TForm::MouseMove(TShiftState shift, int x, int y) {
    guarded([&] { DoMouseMove(shift, x, y); });
}

void TForm::DblClick() {
    guarded([&] { DoDblClick(); });
}

void TForm::MouseWheel(int delta) {
    wheelAccumulator_ += delta;
    while (std::abs(wheelAccumulator_) >= 120) {
        bool down = wheelAccumulator_ < 0;
        wheelAccumulator_ += down ? 120 : -120;
        guarded([&] { down ? DoMouseWheelDown() : DoMouseWheelUp(); });
    }
}

void TForm::ContextPopup() {
    guarded([&] { DoPopupMenuChange(); });
}

void TForm::Expose() {
    guarded([&] { Repaint(); });
}

void TForm::FitToRows(int rows) {
    guarded([&] { DoFitToRows(rows); });
}
