#include "shell/Unit1.h"

void TForm1::FormKeyDown(TObject*, WORD&, TShiftState) {
    CurrentPage.Link = SelectedLink;
    CurrentPage.Top = TopLine;
}
