#include <algorithm>

#include "shell/Unit1.h"

int TForm1::RefillScreen() {
    int last = std::min<int>(static_cast<int>(PageLines.size()), TopLine + RowCount) - 1;
    ScreenLines.clear();
    for (int i = TopLine; i <= last; ++i) ScreenLines.push_back(PageLines[i]);
    return last;
}
