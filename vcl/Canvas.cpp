#include "vcl/Canvas.h"

#include <algorithm>

// A new canvas draws in the 9-point Terminal face (6 x 12 pixel cells), small enough that a status
// line of 80 cells under 25 rows fits the window's designed client area.
TCanvas::TCanvas(int width, int height)
    : Font{"Terminal", 9, 0, clBlack},
      width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * height) {}

TTerminalFace TCanvas::face() const {
    return TerminalFaceForPointSize(Font.Size);
}

void TCanvas::fillClipped(int left, int top, int right, int bottom, TColor color) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y)
        std::fill_n(&pixels_[static_cast<size_t>(y) * width_ + left], std::max(0, right - left), color);
}

void TCanvas::FillRect(const TRect& rect) {
    fillClipped(rect.Left, rect.Top, rect.Right, rect.Bottom, Brush.Color);
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
    TTerminalFace f = face();
    int cellWidth = f.CellWidth();
    int cellHeight = f.CellHeight();
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto ch = static_cast<std::uint8_t>(text[i]);
        int cellLeft = x + static_cast<int>(i) * cellWidth;
        int left = std::max(cellLeft, 0), right = std::min(cellLeft + cellWidth, width_);
        int top = std::max(y, 0), bottom = std::min(y + cellHeight, height_);
        for (int py = top; py < bottom; ++py) {
            TColor* row = &pixels_[static_cast<size_t>(py) * width_];
            for (int px = left; px < right; ++px)
                row[px] = f.Pixel(ch, px - cellLeft, py - y) ? Font.Color : Brush.Color;
        }
    }
    pen_ = {x + static_cast<int>(text.size()) * cellWidth, y};
}

int TCanvas::TextWidth(std::string_view text) const {
    return static_cast<int>(text.size()) * face().CellWidth();
}

int TCanvas::TextHeight(std::string_view) const {
    return face().CellHeight();
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    // The reader copies only between rectangles of the same size; other sizes would call for scaling.
    int width = std::min(dest.Width(), sourceRect.Width());
    int height = std::min(dest.Height(), sourceRect.Height());
    std::vector<TColor> rows(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    auto inside = [](const TCanvas& c, int x, int y) {
        return x >= 0 && y >= 0 && x < c.width_ && y < c.height_;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sx = sourceRect.Left + x, sy = sourceRect.Top + y;
            rows[static_cast<size_t>(y) * width + x] =
                inside(source, sx, sy) ? source.Pixel(sx, sy) : clBlack;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int dx = dest.Left + x, dy = dest.Top + y;
            if (inside(*this, dx, dy))
                pixels_[static_cast<size_t>(dy) * width_ + dx] = rows[static_cast<size_t>(y) * width + x];
        }
}

void TCanvas::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    std::vector<TColor> resized(static_cast<size_t>(width) * height, clBlack);
    for (int y = 0; y < std::min(height, height_); ++y)
        std::copy_n(&pixels_[static_cast<size_t>(y) * width_], std::min(width, width_),
                    &resized[static_cast<size_t>(y) * width]);
    pixels_ = std::move(resized);
    width_ = width;
    height_ = height;
}
