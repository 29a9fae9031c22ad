// The reader under real input: a test fixture that starts it on a document of the test's own, reads
// its screenshots as a text grid, and small documents whose every row says which page and line it shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/XSession.h"

namespace e2e {

constexpr Milliseconds ReaderTimeout = 10s;

// The colours the tests look for, as 0x00RRGGBB.
namespace rgb {
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t Blue = 0x000080;
constexpr std::uint32_t Grey = 0x808080;
constexpr std::uint32_t LightGreen = 0x00FF00;
constexpr std::uint32_t LightCyan = 0x00FFFF;
constexpr std::uint32_t LightRed = 0xFF0000;
constexpr std::uint32_t LightMagenta = 0xFF00FF;
constexpr std::uint32_t Yellow = 0xFFFF00;
constexpr std::uint32_t White = 0xFFFFFF;
}  // namespace rgb

// A character cell of the Terminal font at one point size.
struct TCellSize {
    int Width = 0;
    int Height = 0;
};
constexpr TCellSize Cell13{8, 16};
constexpr TCellSize Cell14{10, 18};  // the size the reader starts with
constexpr TCellSize Cell15{10, 20};

constexpr int StartRows = 25;
constexpr int GridMargin = 12;  // the text grid's left and top margin in the client area

// The client rectangle of a window at this client origin for a cell size and a number of text rows:
// 80 columns and the rows plus the status line, inside the frame the reader sizes its window for.
constexpr TGeometry ClientRect(int x, int y, TCellSize cell, int rows) {
    return {x, y, 80 * cell.Width + 24 - 8, (rows + 1) * cell.Height + 47 - 31};
}
constexpr TGeometry StartClient = ClientRect(3 + 4, 11 + 27, Cell14, StartRows);

// A screenshot of the client area read as the text grid: column c of row r is the cell at
// (12 + c * width, 12 + r * height).
class TTextScreen {
public:
    TTextScreen(TImage image, TCellSize cell, int rows)
        : image_(std::move(image)), cell_(cell), rows_(rows) {}

    const TImage& Image() const { return image_; }
    // The colours in a run of cells of one row; the cells' lowest pixel rows can be left out.
    std::set<std::uint32_t> Colors(int column, int row, int count, int bottomRowsLeftOut = 0) const;
    std::uint32_t Centre(int column, int row) const;
    // A selected link label: white on blue, nothing else, both present.
    bool Selected(int column, int row, int count, int bottomRowsLeftOut = 0) const;
    // A label that is not selected: yellow on the given background, nothing else, both present.
    bool Unselected(int column, int row, int count, std::uint32_t background = rgb::Black,
                    int bottomRowsLeftOut = 0) const;
    // White text on grey directly under the last text row, 80 cells wide.
    bool ShowsStatusLine() const;
    // The line number a row of a coded page shows (see CodedPage), or -1 when the row does not begin
    // with the page's mark.
    int LineAt(int row, std::uint32_t pageColor) const;

private:
    TImage image_;
    TCellSize cell_;
    int rows_;
};

// A link of a coded page: on a line, at a column, with a label and a target page.
struct TCodedLink {
    int Line = 0;
    int Column = 0;
    std::string Label;
    std::string Target;
};

// A page whose every line begins with full blocks (byte 219) in one colour code: one block in column 0
// marks the page, and the columns 1 to 7 hold the line number in binary, lowest bit first, a block for
// each 1. The links follow at their columns (8 or more), in the order given.
std::string CodedPage(const std::string& name, char colorCode, int lineCount,
                      const std::vector<TCodedLink>& links = {});

class ReaderTest : public testing::Test {
protected:
    // Writes the document as text.dta, starts the reader on it and waits until its status line shows.
    void Start(const std::string& document);
    TTextScreen Screen() const;
    // Waits until a screenshot satisfies the condition; on a timeout writes the last one as
    // <test name>.png into the working directory.
    bool WaitForScreen(const std::function<bool(const TTextScreen&)>& condition);
    // Moves the selection from a link to the next one and back, and waits for each to show (the page at
    // its top, so that a link's line is its row): then the reader has handled all the input sent before.
    // Pointer motion has no visible effect, but a motion still unhandled when a button goes down would count
    // as a drag.
    bool WaitForInputHandled(const TCodedLink& selected, const TCodedLink& next);
    // The pointer to a point of the client area.
    void MoveToClient(int x0, int y0) const;
    // The pointer to the middle of a cell of the text grid.
    void MoveToCell(int column, int row) const;

    TXSession x;
    TTempDir dir;
    std::unique_ptr<TProcess> reader;
    Window window = 0;
    // What the screen is read with: change them when a test changes the font or the row count.
    TCellSize cell = Cell14;
    int rows = StartRows;
};

}  // namespace e2e
