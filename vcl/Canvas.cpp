#include "vcl/Canvas.h"

#include <algorithm>
#include <array>
#include <cstring>

// A new canvas draws in the 9-point Terminal face (6 x 12 pixel cells), small enough that a status
// line of 80 cells under 25 rows fits the window's designed client area.
TCanvas::TCanvas(int width, int height, bool withPixels)
    : Font{"Terminal", 9, 0, clBlack},
      width_(width),
      height_(height),
      withPixels_(withPixels),
      pixels_(withPixels ? static_cast<size_t>(width) * height : 0) {}

namespace {

// Cells up to this wide are drawn from row masks, one bit per pixel.
constexpr int MaskedCellWidth = 64;
// Cells up to this wide are drawn as a stream of bits: a cell's mask and the fewer than eight bits left
// from the cells before fit into 64 bits.
constexpr int StreamedCellWidth = 56;
// Texts up to this long are drawn as a stream: a screen row and more.
constexpr std::size_t StreamedLength = 128;

// Four pixels at once (a GCC and Clang vector), and for each byte of a mask the eight pixels' selectors
// as two of them: all ones where the bit is set.
typedef TColor TQuad __attribute__((vector_size(16)));
struct TOctet {
    TQuad Low, High;
};
const std::array<TOctet, 256> Octets = [] {
    std::array<TOctet, 256> octets{};
    for (unsigned n = 0; n < 256; ++n)
        for (int j = 0; j < 4; ++j) {
            octets[n].Low[j] = (n >> j) & 1 ? ~TColor{0} : 0;
            octets[n].High[j] = (n >> (j + 4)) & 1 ? ~TColor{0} : 0;
        }
    return octets;
}();

// Writes the eight pixels of the low byte of bits: background, or background ^ difference where a bit is
// set; without a branch on the pixels.
void putOctet(TColor* out, std::uint64_t bits, TQuad background4, TQuad difference4) {
    const TOctet& selectors = Octets[bits & 255];
    TQuad low = background4 ^ (difference4 & selectors.Low);
    TQuad high = background4 ^ (difference4 & selectors.High);
    std::memcpy(out, &low, sizeof low);
    std::memcpy(out + 4, &high, sizeof high);
}

// Writes count pixels from bit 0 of bits on.
void drawBits(TColor* row, int count, std::uint64_t bits, TColor background, TColor difference) {
    const TQuad background4 = TQuad{} + background, difference4 = TQuad{} + difference;
    int k = 0;
    for (; k + 8 <= count; k += 8, bits >>= 8) putOctet(row + k, bits, background4, difference4);
    if (k + 4 <= count) {
        TQuad pixels = background4 ^ (difference4 & Octets[bits & 15].Low);
        std::memcpy(row + k, &pixels, sizeof pixels);
        k += 4;
        bits >>= 4;
    }
    for (; k < count; ++k, bits >>= 1)
        row[k] = background ^ (difference & (0u - static_cast<TColor>(bits & 1)));
}

}  // namespace

TTerminalFace TCanvas::face() const {
    if (Font.Size != faceSize_) {
        face_ = TerminalFaceForPointSize(Font.Size);
        faceSize_ = Font.Size;
    }
    return face_;
}

// Every cell row of every glyph as a mask whose bit k is the cell's pixel k from the left, built once per
// face; none for faces too wide for a mask.
const std::uint64_t* TCanvas::cellMasks(const TTerminalFace& face) {
    if (face.CellWidth() > MaskedCellWidth) return nullptr;
    if (face.Strike == maskFace_.Strike && face.Scale == maskFace_.Scale) return masks_.data();
    int width = face.CellWidth(), height = face.CellHeight();
    masks_.assign(static_cast<size_t>(256) * height, 0);
    for (int ch = 0; ch < 256; ++ch)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (face.Pixel(static_cast<std::uint8_t>(ch), x, y))
                    masks_[ch * height + y] |= std::uint64_t{1} << x;
    maskFace_ = face;
    return masks_.data();
}

void TCanvas::fillClipped(int left, int top, int right, int bottom, TColor color) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right) return;
    for (int y = top; y < bottom; ++y)
        std::fill_n(&pixels_[static_cast<size_t>(y) * width_ + left], right - left, color);
}

void TCanvas::FillRect(const TRect& rect) {
    if (observer_) observer_->Filled(*this, rect);
    if (!withPixels_) return;
    fillClipped(rect.Left, rect.Top, rect.Right, rect.Bottom, PixelOf(Brush.Color));
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
    if (observer_) observer_->TextDrawn(*this, x, y, text);
    TTerminalFace f = face();
    int cellWidth = f.CellWidth();
    int cellHeight = f.CellHeight();
    pen_ = {x + static_cast<int>(text.size()) * cellWidth, y};
    if (!withPixels_) return;
    const std::uint64_t* masks = cellMasks(f);
    if (masks != nullptr && cellWidth <= StreamedCellWidth && text.size() <= StreamedLength && x >= 0 &&
        pen_.X <= width_) {
        drawRun(x, y, text, masks, cellWidth, cellHeight);
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto ch = static_cast<std::uint8_t>(text[i]);
        int cellLeft = x + static_cast<int>(i) * cellWidth;
        if (masks != nullptr)
            drawCell(cellLeft, y, masks + ch * cellHeight, cellWidth, cellHeight);
        else
            drawCellPixelwise(cellLeft, y, f, ch);
    }
}

// Draws the text pixel row by pixel row: the cells' masks of a row join into one stream of bits, written
// eight pixels at a time across cell borders. Only the rows are clipped: the text lies within the width.
void TCanvas::drawRun(int x, int y, std::string_view text, const std::uint64_t* masks, int cellWidth,
                      int cellHeight) {
    const TColor background = PixelOf(Brush.Color), difference = PixelOf(Font.Color ^ Brush.Color);
    const TQuad background4 = TQuad{} + background, difference4 = TQuad{} + difference;
    std::array<const std::uint64_t*, StreamedLength> glyphs;
    for (std::size_t i = 0; i < text.size(); ++i)
        glyphs[i] = masks + static_cast<std::uint8_t>(text[i]) * cellHeight;
    int top = std::max(y, 0), bottom = std::min(y + cellHeight, height_);
    for (int py = top; py < bottom; ++py) {
        TColor* out = &pixels_[static_cast<size_t>(py) * width_ + x];
        std::uint64_t bits = 0;
        int pending = 0;  // bits not yet written, always fewer than eight between cells
        for (std::size_t i = 0; i < text.size(); ++i) {
            bits |= glyphs[i][py - y] << pending;
            for (pending += cellWidth; pending >= 8; pending -= 8, bits >>= 8, out += 8)
                putOctet(out, bits, background4, difference4);
        }
        drawBits(out, pending, bits, background, difference);
    }
}

void TCanvas::drawCell(int cellLeft, int y, const std::uint64_t* masks, int cellWidth, int cellHeight) {
    int left = std::max(cellLeft, 0), right = std::min(cellLeft + cellWidth, width_);
    int top = std::max(y, 0), bottom = std::min(y + cellHeight, height_);
    if (left >= right) return;
    const TColor background = PixelOf(Brush.Color), difference = PixelOf(Font.Color ^ Brush.Color);
    for (int py = top; py < bottom; ++py) {
        std::uint64_t bits = masks[py - y] >> (left - cellLeft);
        drawBits(&pixels_[static_cast<size_t>(py) * width_ + left], right - left, bits, background,
                 difference);
    }
}

void TCanvas::drawCellPixelwise(int cellLeft, int y, const TTerminalFace& face, std::uint8_t ch) {
    int left = std::max(cellLeft, 0), right = std::min(cellLeft + face.CellWidth(), width_);
    int top = std::max(y, 0), bottom = std::min(y + face.CellHeight(), height_);
    for (int py = top; py < bottom; ++py) {
        TColor* row = &pixels_[static_cast<size_t>(py) * width_];
        for (int px = left; px < right; ++px)
            row[px] = PixelOf(face.Pixel(ch, px - cellLeft, py - y) ? Font.Color : Brush.Color);
    }
}

int TCanvas::TextWidth(std::string_view text) const {
    return static_cast<int>(text.size()) * face().CellWidth();
}

int TCanvas::TextHeight(std::string_view) const {
    return face().CellHeight();
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    // The reader copies only between rectangles of the same size; other sizes would call for scaling.
    if (observer_ && &source == this) observer_->Copied(*this, dest, sourceRect);
    if (!withPixels_) return;
    int width = std::min(dest.Width(), sourceRect.Width());
    int height = std::min(dest.Height(), sourceRect.Height());
    if (width <= 0) return;
    // Within a canvas, rows go in the order that reads each source row before it is overwritten.
    bool bottomUp = &source == this && dest.Top > sourceRect.Top;
    for (int i = 0; i < height; ++i) {
        int y = bottomUp ? height - 1 - i : i;
        copyRow(dest.Left, dest.Top + y, source, sourceRect.Left, sourceRect.Top + y, width);
    }
}

// Copies one row of width pixels; source pixels outside the source canvas come out black, and pixels that
// fall outside this canvas are left out.
void TCanvas::copyRow(int destX, int destY, const TCanvas& source, int sourceX, int sourceY, int width) {
    if (destY < 0 || destY >= height_) return;
    int from = std::max(0, -destX), to = std::min(width, width_ - destX);
    if (from >= to) return;
    bool rowInside = sourceY >= 0 && sourceY < source.height_;
    int insideFrom = rowInside ? std::clamp(-sourceX, from, to) : to;
    int insideTo = rowInside ? std::clamp(source.width_ - sourceX, insideFrom, to) : to;
    TColor* row = &pixels_[static_cast<size_t>(destY) * width_];
    // memmove first: the rectangles may overlap within the row, and the black ends are no source.
    if (insideFrom < insideTo)
        std::memmove(row + destX + insideFrom,
                     &source.pixels_[static_cast<size_t>(sourceY) * source.width_ + sourceX + insideFrom],
                     static_cast<size_t>(insideTo - insideFrom) * sizeof(TColor));
    std::fill(row + destX + from, row + destX + insideFrom, PixelOf(clBlack));
    std::fill(row + destX + insideTo, row + destX + to, PixelOf(clBlack));
}

void TCanvas::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    if (!withPixels_) {
        width_ = width;
        height_ = height;
        return;
    }
    std::vector<TColor> resized(static_cast<size_t>(width) * height, PixelOf(clBlack));
    for (int y = 0; y < std::min(height, height_); ++y)
        std::copy_n(&pixels_[static_cast<size_t>(y) * width_], std::min(width, width_),
                    &resized[static_cast<size_t>(y) * width]);
    pixels_ = std::move(resized);
    width_ = width;
    height_ = height;
}
