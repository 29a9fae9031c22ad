// The form's drawing as character cells: the canvas's text and fills, mapped onto the text grid by the
// screen's geometry, for a backend that shows cells rather than pixels. Nothing is read back out of
// pixels: every cell is the character drawn there and the colours it was drawn in.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "vcl/Canvas.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

struct TCell {
    unsigned char Char = ' ';  // a byte of code page 852
    TColor Text = clBlack;
    TColor Back = clBlack;
    friend bool operator==(const TCell&, const TCell&) = default;
};

// Rows First to Last (inclusive) moved by one row, up or down, as a line scroll moves them.
struct TRowShift {
    int First = 0;
    int Last = 0;
    bool Up = false;
};

class TCellGrid final : public TCanvasObserver {
public:
    // Records the form's drawing from now on, in a grid of the form's text grid: sized anew (cells kept
    // stay where they are, new ones are black) at the first drawing after the form's grid changed, so
    // that it follows the form's rows, not its window's pixels.
    void Follow(const TForm& form);
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    const TCell& At(int column, int row) const {
        return cells_[static_cast<size_t>(row) * columns_ + column];
    }

    // The one row shift made since the last call, if the cells changed by no other copy meanwhile: a
    // terminal can move its rows the same way rather than write them again.
    std::optional<TRowShift> TakeShift();

    void TextDrawn(const TCanvas& canvas, int x, int y, std::string_view text) override;
    void Filled(const TCanvas& canvas, const TRect& rect) override;
    void Copied(const TCanvas& canvas, const TRect& dest, const TRect& source) override;

private:
    void fit();
    TCell* cell(int column, int row);

    void noteCopy(int sourceLeft, int sourceTop, int destTop, int width, int height);

    const TForm* form_ = nullptr;
    std::optional<TRowShift> shift_;
    bool copiedOtherwise_ = false;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<TCell> cells_;
};
