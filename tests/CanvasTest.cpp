// The canvas against a pixel-by-pixel reference: text cells at every clipping position and at every
// face size, and copies between overlapping rectangles of one canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pixels.h"
#include "vcl/Canvas.h"

namespace {

constexpr TColor Ink = 0x00FF55;
constexpr TColor Paper = 0x0000AA;
constexpr TColor Marker = 0xFF00FF;

// Whether the canvas shows text at (x, y) as opaque cells, clipped to the canvas, and nothing else
// changed from the marker colour around it.
testing::AssertionResult ShowsText(const TCanvas& canvas, int x, int y, std::string_view text,
                                   TColor marker) {
    TTerminalFace face = TerminalFaceForPointSize(canvas.Font.Size);
    int w = face.CellWidth(), h = face.CellHeight();
    for (int py = 0; py < canvas.Height(); ++py)
        for (int px = 0; px < canvas.Width(); ++px) {
            int cell = px - x >= 0 ? (px - x) / w : -1;
            bool inside = cell >= 0 && cell < static_cast<int>(text.size()) && py >= y && py < y + h;
            TColor expected = !inside ? marker
                              : face.Pixel(static_cast<std::uint8_t>(text[cell]), px - x - cell * w, py - y)
                                  ? Ink
                                  : Paper;
            if (canvas.Pixel(px, py) != expected)
                return testing::AssertionFailure()
                       << "(" << px << ", " << py << ") is " << ColorName(canvas.Pixel(px, py)) << " not "
                       << ColorName(expected);
        }
    return testing::AssertionSuccess();
}

TEST(CanvasText, CellsMatchTheirGlyphsAtEveryClippingAndEveryFaceSize) {
    // 9 pt is the canvas's own face; 14 pt the reader's; 100 pt a cell wider than 64 pixels. The long
    // text never fits the canvas's width, the short one does where it starts inside.
    for (const std::string text : {"Ab\xb0\xdb\xc9\x82 #{", "\xdb#A"})
        for (int size : {9, 14, 40, 100}) {
            TTerminalFace face = TerminalFaceForPointSize(size);
            int w = face.CellWidth(), h = face.CellHeight();
            for (TPoint at : {TPoint{0, 0}, TPoint{3, 5}, TPoint{-w / 2 - 1, -h / 2}, TPoint{-3 * w, 0},
                              TPoint{7 * w / 2, 2 * h - 3}, TPoint{1, -h + 1}, TPoint{2 * w + 3, h}}) {
                TCanvas canvas(5 * w + 3, 2 * h);
                canvas.Brush.Color = Marker;
                canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
                canvas.Font.Size = size;
                canvas.Font.Color = Ink;
                canvas.Brush.Color = Paper;
                canvas.TextOut(at.X, at.Y, text);
                EXPECT_TRUE(ShowsText(canvas, at.X, at.Y, text, Marker))
                    << text.size() << " characters, " << size << " pt at " << at.X << ", " << at.Y;
                EXPECT_EQ(canvas.PenPos().X, at.X + static_cast<int>(text.size()) * w);
            }
        }
}

// A canvas whose every pixel differs from every other.
TCanvas Numbered(int width, int height) {
    TCanvas canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            canvas.Brush.Color = static_cast<TColor>(1 + y * width + x);
            canvas.FillRect({x, y, x + 1, y + 1});
        }
    return canvas;
}

TEST(CanvasCopy, OverlappingCopiesWithinACanvasReadTheSourceAsItWasBefore) {
    struct TCopy {
        TRect Dest, Source;
    };
    const std::vector<TCopy> copies = {
        {{0, 0, 20, 9}, {0, 1, 20, 10}},    // up one row, as scrolling down does
        {{0, 1, 20, 10}, {0, 0, 20, 9}},    // down one row
        {{2, 3, 17, 8}, {0, 3, 15, 8}},     // right within the rows
        {{0, 3, 15, 8}, {2, 3, 17, 8}},     // left within the rows
        {{3, 4, 13, 9}, {1, 1, 11, 6}},     // down and right
        {{-4, -2, 10, 5}, {2, 4, 16, 11}},  // partly off the canvas at both ends
        {{5, 5, 15, 9}, {15, -2, 25, 2}},   // a source partly outside gives black there
    };
    for (const TCopy& copy : copies) {
        TCanvas before = Numbered(20, 10);
        TCanvas canvas = Numbered(20, 10);
        canvas.CopyRect(copy.Dest, canvas, copy.Source);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                int sx = x - copy.Dest.Left + copy.Source.Left, sy = y - copy.Dest.Top + copy.Source.Top;
                bool copied =
                    x >= copy.Dest.Left && x < copy.Dest.Right && y >= copy.Dest.Top && y < copy.Dest.Bottom;
                bool sourceInside = sx >= 0 && sx < 20 && sy >= 0 && sy < 10;
                TColor expected = !copied        ? before.Pixel(x, y)
                                  : sourceInside ? before.Pixel(sx, sy)
                                                 : PixelOf(clBlack);
                ASSERT_EQ(canvas.Pixel(x, y), expected) << "at (" << x << ", " << y << ") copying to ("
                                                        << copy.Dest.Left << ", " << copy.Dest.Top << ")";
            }
    }
}

}  // namespace
