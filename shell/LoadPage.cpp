#include "shell/Unit1.h"
#include "store/PageReader.h"

void TForm1::LoadPage(std::string_view name) {
    ClearTextArea();
    PageLines.clear();
    // The page state follows PageLines also when reading fails halfway, so that the screen, the links
    // and the current page always describe the same lines.
    // An empty page shows RowCount empty rows.
    auto settle = [&] {
        TopLine = 0;
        RefillScreen();
        if (PageLines.empty()) ScreenLines.assign(RowCount, TLine());
        SelectedLink = 0;
        ExtractLinks(PageLines, Links);
        CurrentPage.Name = name;
    };
    try {
        int found = PageLookup.Find(name);
        if (found >= 0 && PageIndex[found].Offset >= 0)
            ReadPageLines(Document.Data, PageIndex[found].Offset, Encoded, PageLines, CurrentLine);
    } catch (...) {
        settle();
        throw;
    }
    settle();
}
