// A drawing surface over an in-memory pixel buffer, with the calls the reader draws through.
#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vcl/Graphics.h"
#include "vcl/TerminalFont.h"

class TCanvas;

// Told of every drawing call a canvas takes, in the canvas's pixel coordinates and before the pixels
// change: what a backend that shows character cells rather than pixels follows. The colours, the font
// and the cell size are the canvas's at the time of the call.
class TCanvasObserver {
public:
    virtual ~TCanvasObserver() = default;
    virtual void TextDrawn(const TCanvas& canvas, int x, int y, std::string_view text) = 0;
    virtual void Filled(const TCanvas& canvas, const TRect& rect) = 0;
    // A copy within the canvas; copies from another canvas are not told.
    virtual void Copied(const TCanvas& canvas, const TRect& dest, const TRect& source) = 0;
};

class TCanvas {
public:
    // Without pixels, the canvas keeps its size, font, brush and pen and tells its observer of every
    // call, but draws nothing: for a backend that shows the observer's record alone.
    TCanvas(int width, int height, bool withPixels = true);

    TFont Font;
    TBrush Brush;

    // Fills the rectangle (right and bottom edge excluded) with the brush colour.
    void FillRect(const TRect& rect);
    // Draws opaque cells: font colour on brush colour; leaves the pen after the text.
    void TextOut(int x, int y, std::string_view text);
    int TextWidth(std::string_view text) const;
    int TextHeight(std::string_view text) const;
    void MoveTo(int x, int y) { pen_ = {x, y}; }
    TPoint PenPos() const { return pen_; }
    // Plain source copy; rectangles of the same size copy pixel for pixel, overlapping is allowed.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

    int Width() const { return width_; }
    int Height() const { return height_; }
    TColor Pixel(int x, int y) const {
        assert(withPixels_);
        return pixels_[static_cast<size_t>(y) * width_ + x];
    }
    const TColor* Pixels() const { return pixels_.data(); }
    // Changes the buffer size; kept pixels stay at their place, new ones are black.
    void SetSize(int width, int height);
    // One observer at most; nullptr for none.
    void Observe(TCanvasObserver* observer) { observer_ = observer; }

private:
    TTerminalFace face() const;
    void fillClipped(int left, int top, int right, int bottom, TColor color);
    const std::uint64_t* cellMasks(const TTerminalFace& face);
    void drawRun(int x, int y, std::string_view text, const std::uint64_t* masks, int cellWidth,
                 int cellHeight);
    void drawCell(int cellLeft, int y, const std::uint64_t* masks, int cellWidth, int cellHeight);
    void drawCellPixelwise(int cellLeft, int y, const TTerminalFace& face, std::uint8_t ch);
    void copyRow(int destX, int destY, const TCanvas& source, int sourceX, int sourceY, int width);

    int width_;
    int height_;
    bool withPixels_;
    std::vector<TColor> pixels_;
    TPoint pen_;
    TCanvasObserver* observer_ = nullptr;

    // The face of the last font size asked for, and the pixel rows of its cells.
    mutable std::optional<int> faceSize_;
    mutable TTerminalFace face_{};
    TTerminalFace maskFace_{};
    std::vector<std::uint64_t> masks_;
};
