/*
 * Moves the link selection for the arrow keys and the mouse wheel, and scrolls by a line when the
 * next link line is out of view or there is none. Left and right step by one link; up and down go
 * to the first link of the neighbouring link line. The searches rely on Links being ordered by
 * line.
 */
#include "shell/Unit1.h"

int TForm1::NextLineLink() const {
    if (!HasSelectedLink()) return -1;
    int L = Links[SelectedLink].Line;
    for (int i = SelectedLink; i < static_cast<int>(Links.size()); ++i)
        if (Links[i].Line > L) return i;
    return -1;
}

// The first (leftmost) link of the nearest link line above the selected link's line.
int TForm1::PrevLineLink() const {
    if (!HasSelectedLink()) return -1;
    int L = Links[SelectedLink].Line;
    int result = -1;
    for (int i = SelectedLink; i >= 0; --i) {
        int line = Links[i].Line;
        if (result < 0) {
            if (line < L) result = i;
        } else if (line == Links[result].Line) {
            result = i;
        } else {
            break;
        }
    }
    return result;
}

void TForm1::SelectPreviousLink() {
    if (!IsLinkIndex(SelectedLink - 1) || AboveView(Links[SelectedLink - 1].Line)) return;
    MoveSelectionTo(SelectedLink - 1);
}

void TForm1::SelectNextLink() {
    if (!IsLinkIndex(SelectedLink + 1) || BelowView(Links[SelectedLink + 1].Line)) return;
    MoveSelectionTo(SelectedLink + 1);
}

void TForm1::LinkLineDown() {
    int t = NextLineLink();
    if (t == -1) {
        ScrollLineDown();
        return;
    }
    int line = Links[t].Line;
    if (!BelowView(line)) {
        MoveSelectionTo(t);
        return;
    }
    if (line == TopLine + RowCount) {  // the first line below the view
        DrawLinkOf(SelectedLink, false);
        SelectedLink = t;
    }
    ScrollLineDown();
}

void TForm1::LinkLineUp() {
    int t = PrevLineLink();
    if (t == -1) {
        ScrollLineUp();
        return;
    }
    int line = Links[t].Line;
    if (!AboveView(line) && !BelowView(line)) {
        MoveSelectionTo(t);
        return;
    }
    if (line == TopLine - 1) {  // the last line above the view
        DrawLinkOf(SelectedLink, false);
        SelectedLink = t;
    }
    ScrollLineUp();
}

void TForm1::FormMouseWheelDown(TObject*) {
    LinkLineDown();
}

void TForm1::FormMouseWheelUp(TObject*) {
    LinkLineUp();
}
