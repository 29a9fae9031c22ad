#include "screen/Geometry.h"
#include "shell/Unit1.h"

void TForm1::ScrollLineDown() {
    int n = static_cast<int>(PageLines.size());
    if (n <= TopLine + RowCount) return;
    ++TopLine;
    RefillScreen();
    Canvas->CopyRect(ScrolledRowsRect(*Canvas, 0, RowCount - 1, LineHeight), *Canvas,
                     ScrolledRowsRect(*Canvas, 1, RowCount, LineHeight));
    DrawRow(RowCount - 1);
}

void TForm1::ScrollLineUp() {
    if (TopLine <= 0) return;
    --TopLine;
    RefillScreen();
    Canvas->CopyRect(ScrolledRowsRect(*Canvas, 1, RowCount, LineHeight), *Canvas,
                     ScrolledRowsRect(*Canvas, 0, RowCount - 1, LineHeight));
    if (!ScreenLines.empty()) DrawRow(0);
}

// The first link of the last link line at or above LastLine, counting from the selected link on.
int TForm1::PageDownLink(int LastLine) const {
    if (!HasSelectedLink()) return -1;
    int result = -1;
    for (int i = SelectedLink; i < static_cast<int>(Links.size()) && Links[i].Line <= LastLine; ++i)
        if (i == SelectedLink || Links[i].Line != Links[i - 1].Line) result = i;
    return result;
}

// The first link of the last link line at or above FirstLine among the links up to the selected one;
// link 0 when even that lies lower.
int TForm1::PageUpLink(int FirstLine) const {
    int count = static_cast<int>(Links.size());
    if (count == 0) return -1;
    int result = -1;
    for (int i = 0; i <= SelectedLink && i < count; ++i) {
        if (Links[i].Line > FirstLine && result >= 0) break;
        if (i == 0 || Links[i].Line != Links[i - 1].Line) result = i;
    }
    return result;
}

void TForm1::PageUp() {
    int old = TopLine;
    TopLine = TopLine >= RowCount ? TopLine - RowCount : 0;
    if (TopLine == old) return;
    RefillScreen();
    int r = PageUpLink(TopLine);
    if (r >= 0) SelectedLink = r;
    Paint();
}

void TForm1::PageDown() {
    int n = static_cast<int>(PageLines.size());
    int old = TopLine;
    if (n > TopLine + 2 * RowCount)
        TopLine += RowCount;
    else if (n != TopLine && n > RowCount)
        TopLine = n - RowCount;
    if (TopLine == old) return;
    int last = RefillScreen();
    int r = PageDownLink(last);
    if (r >= 0) SelectedLink = r;
    Paint();
}
