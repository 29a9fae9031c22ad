#include "shell/Unit1.h"

int TForm1::NextLineLink() const {
    int count = static_cast<int>(Links.size());
    if (SelectedLink >= count - 1 || SelectedLink < 0) return -1;
    int L = Links[SelectedLink].Line;
    for (int i = SelectedLink; i < count; ++i)
        if (Links[i].Line > L) return i;
    return -1;
}

// The first (leftmost) link of the nearest link line above the selected link's line.
int TForm1::PrevLineLink() const {
    if (SelectedLink <= 0 || !HasSelectedLink()) return -1;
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
    if (SelectedLink <= 0 || SelectedLink > static_cast<int>(Links.size())) return;
    if (Links[SelectedLink - 1].Line < TopLine) return;
    MoveSelectionTo(SelectedLink - 1);
}

void TForm1::SelectNextLink() {
    if (SelectedLink < -1 || SelectedLink + 1 >= static_cast<int>(Links.size())) return;
    if (Links[SelectedLink + 1].Line >= TopLine + RowCount) return;
    MoveSelectionTo(SelectedLink + 1);
}

void TForm1::LinkLineDown() {
    int t = NextLineLink();
    if (t == -1) {
        ScrollLineDown();
        return;
    }
    int line = Links[t].Line;
    if (line <= TopLine + RowCount - 1) {
        MoveSelectionTo(t);
        return;
    }
    if (line == TopLine + RowCount) {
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
    if (line >= TopLine && line <= TopLine + RowCount - 1) {
        MoveSelectionTo(t);
        return;
    }
    if (line == TopLine - 1) {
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
