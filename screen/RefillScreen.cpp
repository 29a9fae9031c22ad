#include <algorithm>

#include "shell/Unit1.h"

// The one place that fills ScreenLines: the page lines from TopLine on, at most RowCount of them. Returns
// the index of the last of them.
int TForm1::RefillScreen() {
    int last = std::min<int>(static_cast<int>(PageLines.size()), TopLine + RowCount) - 1;
    ScreenLines.clear();
    if (TopLine <= last) ScreenLines.assign(PageLines.begin() + TopLine, PageLines.begin() + last + 1);
    return last;
}
