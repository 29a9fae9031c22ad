#include <cassert>

#include "shell/Unit1.h"

bool TForm1::IsLinkIndex(int index) const {
    return index >= 0 && index < static_cast<int>(Links.size());
}

bool TForm1::HasSelectedLink() const {
    return IsLinkIndex(SelectedLink);
}

bool TForm1::AboveView(int line) const {
    return line < TopLine;
}

bool TForm1::BelowView(int line) const {
    return line >= TopLine + RowCount;
}

void TForm1::DrawLinkOf(int index, bool selected) {
    if (!IsLinkIndex(index)) return;
    const Cimkek& link = Links[index];
    DrawLink(link.Col - 1, link.Line - TopLine, link.Text, selected);
}

// The old label is drawn unselected first, then the new one selected.
void TForm1::MoveSelectionTo(int index) {
    int old = SelectedLink;
    SelectedLink = index;
    DrawLinkOf(old, false);
    DrawLinkOf(index, true);
}

// Enter on a page without links does nothing: there is no link to follow and nothing is pushed.
void TForm1::FollowSelectedLink() {
    if (!HasSelectedLink()) return;
    OpenPage(Links[SelectedLink].Target);
}

void TForm1::OpenHelp() {
    if (CurrentPage.Name == "HELP") return;
    OpenPage("HELP");
}

namespace {

// Columns past the longest line lie in no label; the hit test counts them from 0 up to a line's length.
constexpr int LastLineColumn = static_cast<int>(TLine::MaxLength);

bool LabelHolds(const Cimkek& link, int column) {
    int first = link.Col - 1;
    int last = first + static_cast<int>(link.Text.size()) - 1;
    return column >= 0 && column <= LastLineColumn && column >= first && column <= last;
}

}  // namespace

void TForm1::FormDblClick(TObject*) {
    RecordPage();
    if (Links.empty()) return;
    assert(CharWidth > 0 && LineHeight > 0);  // a page with links was loaded after the cell was measured
    int row = MousePos.Y / LineHeight + TopLine;
    int column = MousePos.X / CharWidth;
    for (int i = 0; i < static_cast<int>(Links.size()); ++i) {
        if (Links[i].Line != row || !LabelHolds(Links[i], column)) continue;
        if (i != SelectedLink) MoveSelectionTo(i);
        PushHistory();
        LoadPage(std::string(Links[i].Target));
        Paint();
        return;
    }
}
