#include <exception>

#include "screen/Geometry.h"
#include "shell/Unit1.h"
#include "store/FileSystem.h"

void TForm1::FormCreate(TObject*) {
    Palette = DosPalette;
    AltBackColor = AltBackground;
    RowCount = 25;
    RowsChosen = RowCount;
    DocumentVersion = FileVersionOf(Document.Data);
    Encoded = DataFileEncoded(Document.Data);

    Canvas->Font.Name = "Terminal";
    Canvas->Font.Style = 0;
    Canvas->Font.Color = Palette[ColorRole::PlainText];
    Canvas->Font.Size = 14;
    Canvas->Brush.Color = clBlack;
    SetWindowSize();
    CharWidth = Canvas->TextWidth("0");
    LineHeight = Canvas->TextHeight("0");

    // An index that cannot be written (a read-only folder, a full disk) or that cannot hold every page
    // still gives the pages it holds: the start page is loaded first, and the failure reported after.
    std::exception_ptr incomplete = OpenIndex();
    History.clear();
    LoadPage("START");
    if (incomplete) std::rethrow_exception(incomplete);
}

std::exception_ptr TForm1::OpenIndex() {
    std::exception_ptr incomplete;
    try {
        if (FileExists(Document.Index))
            LoadIndex(PageIndex, Encoded, Document);
        else
            BuildIndex(PageIndex, Encoded, Document);
    } catch (const EIndexNotWritten&) {
        incomplete = std::current_exception();
    } catch (const EPagesBeyondIndex&) {
        incomplete = std::current_exception();
    } catch (...) {
        PageLookup.Attach(PageIndex);
        throw;
    }
    PageLookup.Attach(PageIndex);
    return incomplete;
}

std::exception_ptr TForm1::ReopenDocument() {
    DocumentVersion = FileVersionOf(Document.Data);
    Encoded = DataFileEncoded(Document.Data);
    return OpenIndex();
}
