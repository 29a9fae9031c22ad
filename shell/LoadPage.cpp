#include <exception>

#include "shell/Unit1.h"
#include "store/PageReader.h"
#include "store/TextReader.h"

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
    // A document replaced or changed since its index was made is noticed here: the index is made anew as
    // at start-up and the page found by its name in it. The file read is checked to be the one the index
    // describes, so a change between the look and the read is caught too.
    std::exception_ptr incomplete;
    try {
        for (int attempt = 0; attempt < MaxReopenings; ++attempt) {
            if (FileVersionOf(Document.Data) != DocumentVersion) incomplete = ReopenDocument();
            int found = PageLookup.Find(name);
            if (found < 0 || PageIndex[found].Offset < 0 ||
                ReadPageLines(Document.Data, DocumentVersion, PageIndex[found].Offset, Encoded, PageLines,
                              CurrentLine))
                break;
        }
    } catch (...) {
        settle();
        throw;
    }
    settle();
    if (incomplete) std::rethrow_exception(incomplete);
}
