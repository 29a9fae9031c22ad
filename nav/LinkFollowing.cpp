#include "shell/Unit1.h"

void TForm1::FormDblClick(TObject*) {
    CurrentPage.Link = SelectedLink;
    CurrentPage.Top = TopLine;
}

void TForm1::PopupMenu1Change(TObject*) {}
