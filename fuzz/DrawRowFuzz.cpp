// DrawRow and DrawLink on arbitrary lines at any TopLine, RowCount and SelectedLink, on a headless
// reader: each row leaves the pen after exactly its visible characters (80 at most) and paints only its
// band of the text area; DrawLink paints only inside the text grid; and redrawing the selected link
// with DrawLink changes no pixel of the row DrawRow drew, since both count columns alike. Then keys,
// the wheel and double-clicks move over the same page as a page load leaves it.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "MarkupModel.h"
#include "model/Links.h"
#include "screen/Geometry.h"
#include "shell/Unit1.h"
#include "vcl/HeadlessHost.h"

namespace {

constexpr TColor Sentinel = RGB(1, 2, 3);  // no palette colour

TForm1& Reader() {
    static THeadlessHost host;
    static std::unique_ptr<TForm1> form = [] {
        std::string document = PrivateFile("text.dta");
        WriteFile(document, "#START\nstart {help\\HELP} page\n#HELP\nhelp\n");
        auto made = std::make_unique<TForm1>(host);
        made->Document = DocumentFilesFor(document);
        made->Create();
        FUZZ_CHECK(host.Errors.empty());
        return made;
    }();
    return *form;
}

// A copy of the canvas's pixels, kept in one of two buffers that live across inputs: fresh allocations
// of this size would cost more than the drawing itself.
const std::vector<TColor>& Snapshot(const TCanvas& canvas, int buffer) {
    static std::vector<TColor> buffers[2];
    buffers[buffer].assign(canvas.Pixels(), canvas.Pixels() + canvas.Width() * canvas.Height());
    return buffers[buffer];
}

// Whether every pixel outside the rectangle is as before; compared a pixel row span at a time.
bool SameOutside(const TCanvas& canvas, const std::vector<TColor>& before, const TRect& inside) {
    int width = canvas.Width();
    int left = std::clamp(inside.Left, 0, width), right = std::clamp(inside.Right, left, width);
    auto same = [&](int y, int from, int to) {
        const TColor* now = canvas.Pixels() + static_cast<std::size_t>(y) * width;
        return std::equal(now + from, now + to, before.data() + static_cast<std::size_t>(y) * width + from);
    };
    for (int y = 0; y < canvas.Height(); ++y) {
        bool rowInside = y >= inside.Top && y < inside.Bottom;
        if (rowInside ? !same(y, 0, left) || !same(y, right, width) : !same(y, 0, width)) return false;
    }
    return true;
}

void Blank(TForm1& form) {
    form.Canvas->Brush.Color = Sentinel;
    form.Canvas->FillRect({0, 0, form.Canvas->Width(), form.Canvas->Height()});
}

// The pixels of a rectangle, clipped to the canvas.
std::vector<TColor> Region(const TCanvas& canvas, const TRect& r) {
    std::vector<TColor> pixels;
    int width = canvas.Width();
    int left = std::clamp(r.Left, 0, width), right = std::clamp(r.Right, left, width);
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, canvas.Height()); ++y) {
        const TColor* row = canvas.Pixels() + static_cast<std::size_t>(y) * width;
        pixels.insert(pixels.end(), row + left, row + right);
    }
    return pixels;
}

// Each row leaves the rows above and below it alone, and all rows together stay inside the text area.
void DrawRows(TForm1& form) {
    TCanvas& canvas = *form.Canvas;
    const std::vector<TColor>& before = Snapshot(canvas, 0);
    int height = form.LineHeight;
    int rows = std::min<int>(static_cast<int>(form.ScreenLines.size()), form.RowCount);
    for (int row = 0; row < rows; ++row) {
        int y = RowY(row, height);
        TRect above{0, y - height, canvas.Width(), y}, below{0, y + height, canvas.Width(), y + 2 * height};
        std::vector<TColor> neighbours[] = {Region(canvas, above), Region(canvas, below)};
        form.DrawRow(row);
        int visible = static_cast<int>(ScanModel(form.ScreenLines[row]).Visible.size());
        FUZZ_CHECK(canvas.PenPos().X == Margin + std::min(visible, Columns) * form.CharWidth);
        FUZZ_CHECK(canvas.PenPos().Y == y);
        FUZZ_CHECK(Region(canvas, above) == neighbours[0] && Region(canvas, below) == neighbours[1]);
    }
    FUZZ_CHECK(
        SameOutside(canvas, before, {TextAreaLeft, Margin, TextAreaRight(canvas), RowY(rows, height)}));
}

// The selected link, when DrawRow drew it and its label holds no code: DrawLink repaints it as it is.
void RedrawSelected(TForm1& form) {
    if (form.SelectedLink < 0 || form.SelectedLink >= static_cast<int>(form.Links.size())) return;
    const Cimkek& link = form.Links[form.SelectedLink];
    int row = link.Line - form.TopLine;
    int rows = std::min<int>(static_cast<int>(form.ScreenLines.size()), form.RowCount);
    if (row < 0 || row >= rows || link.Col > Columns) return;
    if (link.Text.find_first_of("^{") != std::string::npos) return;
    const std::vector<TColor>& before = Snapshot(*form.Canvas, 0);
    form.DrawLink(link.Col - 1, row, link.Text, true);
    FUZZ_CHECK(Snapshot(*form.Canvas, 1) == before);
}

// Every link drawn where its row puts it, selected as the bits of selections say.
void DrawLinks(TForm1& form, std::uint64_t selections) {
    const std::vector<TColor>& before = Snapshot(*form.Canvas, 0);
    std::size_t count = std::min<std::size_t>(form.Links.size(), 64);
    for (std::size_t i = 0; i < count; ++i) {
        const Cimkek& link = form.Links[i];
        form.DrawLink(link.Col - 1, link.Line - form.TopLine, link.Text, (selections >> i) & 1);
    }
    TRect grid{Margin, Margin, Margin + Columns * form.CharWidth, Margin + form.RowCount * form.LineHeight};
    FUZZ_CHECK(SameOutside(*form.Canvas, before, grid));
}

constexpr WORD Keys[] = {VK_NEXT, VK_PRIOR, VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_RETURN, VK_ESCAPE, VK_F1};
constexpr int Actions = std::size(Keys) + 3;

// One key, wheel turn or double-click, chosen by a byte of the script.
void Act(TForm1& form, unsigned byte) {
    unsigned action = byte % Actions, place = byte / Actions;
    if (action < std::size(Keys)) {
        form.KeyDown(Keys[action], 0);
    } else if (action < std::size(Keys) + 2) {
        form.MouseWheel(action % 2 ? 120 : -120);
    } else {
        form.MouseMove(0, Margin + place * 4 * form.CharWidth + 1, Margin + place * form.LineHeight + 1);
        form.DblClick();
    }
}

// Eight actions over the page as LoadPage leaves it; the screen stays the slice of the page from
// TopLine.
void Navigate(TForm1& form, std::uint64_t script) {
    form.RowCount = 25;
    form.TopLine = 0;
    form.SelectedLink = 0;
    form.History.clear();
    form.RefillScreen();
    for (int i = 0; i < 8; ++i) {
        Act(form, (script >> (8 * i)) & 0xFF);
        if (form.PageLines.empty()) continue;
        FUZZ_CHECK(form.TopLine >= 0 && form.ScreenLines.size() <= static_cast<std::size_t>(form.RowCount));
        for (std::size_t line = 0; line < form.ScreenLines.size(); ++line)
            FUZZ_CHECK(form.ScreenLines[line] == form.PageLines[form.TopLine + line]);
    }
}

std::vector<TLine> SplitLines(std::string_view text) {
    std::vector<TLine> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1& form = Reader();
    FuzzedDataProvider input(data, size);
    form.RowCount = input.ConsumeIntegralInRange(1, 300);
    int topLine = input.ConsumeIntegralInRange(0, 1000);
    int selected = input.ConsumeIntegralInRange(-2, 1000);
    auto selections = input.ConsumeIntegral<std::uint64_t>();
    auto script = input.ConsumeIntegral<std::uint64_t>();
    form.PageLines = SplitLines(input.ConsumeRemainingBytesAsString());
    ExtractLinks(form.PageLines, form.Links);
    form.TopLine = topLine % (static_cast<int>(form.PageLines.size()) + 3);
    form.SelectedLink = selected % (static_cast<int>(form.Links.size()) + 2);
    form.RefillScreen();

    Blank(form);
    DrawRows(form);
    RedrawSelected(form);
    Blank(form);
    DrawLinks(form, selections);
    form.Paint();
    Navigate(form, script);
    return 0;
}
