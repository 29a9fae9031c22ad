#include <exception>

#include "screen/Geometry.h"
#include "shell/Unit1.h"
#include "store/FileSystem.h"

void TForm1::FormCreate(TObject*) {
    Palette = DosPalette;
    AltBackColor = AltBackground;
    RowCount = 25;
    Encoded = DataFileEncoded(Document.Data);

    Canvas->Font.Name = "Terminal";
    Canvas->Font.Style = 0;
    Canvas->Font.Color = Palette[ColorRole::PlainText];
    Canvas->Font.Size = 14;
    Canvas->Brush.Color = clBlack;
    SetWindowSize();
    CharWidth = Canvas->TextWidth("0");
    LineHeight = Canvas->TextHeight("0");

    // An index that cannot be written (a read-only folder, a full disk) still gives every page: the
    // start page is loaded first, and the failure reported after.
    std::exception_ptr indexNotWritten;
    try {
        if (FileExists(Document.Index))
            LoadIndex(PageIndex, Encoded, Document);
        else
            BuildIndex(PageIndex, Encoded, Document);
    } catch (const EIndexNotWritten&) {
        indexNotWritten = std::current_exception();
    } catch (...) {
        PageLookup.Rebuild(PageIndex);
        throw;
    }
    PageLookup.Rebuild(PageIndex);
    History.clear();
    LoadPage("START");
    if (indexNotWritten) std::rethrow_exception(indexNotWritten);
}
