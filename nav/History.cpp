/*
 * Keeps the visited pages as a stack: opening a page pushes the current state, and going back
 * reloads the top entry or, when there is none, closes the form.
 */
#include "shell/Unit1.h"

void TForm1::RecordPage() {
    CurrentPage.Link = SelectedLink;
    CurrentPage.Top = TopLine;
}

void TForm1::PushHistory() {
    History.push_back(CurrentPage);
}

void TForm1::OpenPage(std::string_view name) {
    std::string target(name);  // name may point into Links, which the load rebuilds
    PushHistory();
    LoadPage(target);
    Paint();
}

void TForm1::GoBack() {
    if (History.empty()) {
        Close();
        return;
    }
    TPageState E = History.back();
    CurrentPage = E;
    LoadPage(E.Name);
    CurrentPage = E;
    SelectedLink = E.Link;
    TopLine = E.Top;
    History.pop_back();
    RefillScreen();
    Paint();
}

void TForm1::PopupMenu1Change(TObject*) {
    GoBack();
}
