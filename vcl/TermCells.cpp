#include "vcl/TermCells.h"

#include <algorithm>
#include <cstdlib>

#include "screen/Geometry.h"

namespace {

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The cells along one axis: cell k spans size pixels from Margin + k * size. A drawing point belongs to
// the cell it is nearest the start of (the status text stands one pixel left of column 0); a rectangle
// covers the cells whose centres it holds.
struct TAxis {
    int Size;
    int CellAt(int pixel) const { return FloorDiv(pixel - Margin + Size / 2, Size); }
    // The first cell whose centre lies at or after pixel.
    int FirstCentreFrom(int pixel) const { return -FloorDiv(-(pixel - Margin - Size / 2), Size); }
};

struct TCellSize {
    TAxis X, Y;
};

TCellSize CellSizeOf(const TCanvas& canvas) {
    return {{std::max(1, canvas.TextWidth("0"))}, {std::max(1, canvas.TextHeight("0"))}};
}

}  // namespace

void TCellGrid::Follow(const TForm& form) {
    form_ = &form;
    form.Canvas->Observe(this);
    fit();
}

void TCellGrid::fit() {
    TTextGrid grid = form_->TextGrid();
    int columns = std::max(0, grid.Columns), rows = std::max(0, grid.Rows);
    if (columns == columns_ && rows == rows_) return;
    std::vector<TCell> resized(static_cast<size_t>(columns) * rows);
    for (int row = 0; row < std::min(rows, rows_); ++row)
        std::copy_n(&cells_[static_cast<size_t>(row) * columns_], std::min(columns, columns_),
                    &resized[static_cast<size_t>(row) * columns]);
    cells_ = std::move(resized);
    columns_ = columns;
    rows_ = rows;
}

TCell* TCellGrid::cell(int column, int row) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
    return &cells_[static_cast<size_t>(row) * columns_ + column];
}

void TCellGrid::TextDrawn(const TCanvas& canvas, int x, int y, std::string_view text) {
    fit();
    TCellSize size = CellSizeOf(canvas);
    int column = size.X.CellAt(x), row = size.Y.CellAt(y);
    for (unsigned char ch : text) {
        if (TCell* c = cell(column++, row)) *c = {ch, canvas.Font.Color, canvas.Brush.Color};
    }
}

// A filled cell is blank: its text colour is its background, so that no colour shows but the fill's.
void TCellGrid::Filled(const TCanvas& canvas, const TRect& rect) {
    fit();
    TCellSize size = CellSizeOf(canvas);
    int left = std::max(0, size.X.FirstCentreFrom(rect.Left));
    int right = std::min(columns_, size.X.FirstCentreFrom(rect.Right));
    int top = std::max(0, size.Y.FirstCentreFrom(rect.Top));
    int bottom = std::min(rows_, size.Y.FirstCentreFrom(rect.Bottom));
    TColor color = canvas.Brush.Color;
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) *cell(column, row) = {' ', color, color};
}

// The reader copies whole rows of the text area (a line scroll); the cells whose centres lie in the
// source go to the cells whose centres lie in the destination, as many as both hold.
void TCellGrid::Copied(const TCanvas& canvas, const TRect& dest, const TRect& source) {
    fit();
    TCellSize size = CellSizeOf(canvas);
    int sourceLeft = size.X.FirstCentreFrom(source.Left), sourceTop = size.Y.FirstCentreFrom(source.Top);
    int destLeft = size.X.FirstCentreFrom(dest.Left), destTop = size.Y.FirstCentreFrom(dest.Top);
    int width = std::min(size.X.FirstCentreFrom(source.Right) - sourceLeft,
                         size.X.FirstCentreFrom(dest.Right) - destLeft);
    int height = std::min(size.Y.FirstCentreFrom(source.Bottom) - sourceTop,
                          size.Y.FirstCentreFrom(dest.Bottom) - destTop);
    if (width <= 0 || height <= 0) return;
    noteCopy(sourceLeft, sourceTop, destTop, width, height);
    std::vector<TCell> block;
    block.reserve(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const TCell* from = cell(sourceLeft + column, sourceTop + row);
            block.push_back(from ? *from : TCell{});
        }
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            if (TCell* to = cell(destLeft + column, destTop + row))
                *to = block[static_cast<size_t>(row) * width + column];
}

void TCellGrid::noteCopy(int sourceLeft, int sourceTop, int destTop, int width, int height) {
    bool wholeRows = sourceLeft == 0 && width == columns_ && sourceTop >= 0 && destTop >= 0 &&
                     std::max(sourceTop, destTop) + height <= rows_;
    if (shift_ || copiedOtherwise_ || !wholeRows || std::abs(sourceTop - destTop) != 1) {
        shift_.reset();
        copiedOtherwise_ = true;
        return;
    }
    shift_ = TRowShift{std::min(sourceTop, destTop), std::max(sourceTop, destTop) + height - 1,
                       destTop < sourceTop};
}

std::optional<TRowShift> TCellGrid::TakeShift() {
    std::optional<TRowShift> shift = shift_;
    shift_.reset();
    copiedOtherwise_ = false;
    return shift;
}
