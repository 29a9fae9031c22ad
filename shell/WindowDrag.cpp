#include "screen/Geometry.h"
#include "shell/Unit1.h"

void TForm1::FormMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    DragStart = {X, Y};
}

// Moves the window so that the grabbed point stays under the pointer, inside the work area. The right
// and bottom clamps come last, so a window larger than the work area sticks to its right or bottom edge.
void TForm1::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    MousePos = {X - Margin, Y - Margin};
    if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) return;
    TWorkArea area = Screen();
    int NL = Left() + X - DragStart.X;
    int NT = Top() + Y - DragStart.Y;
    if (NL < area.WorkAreaLeft) NL = area.WorkAreaLeft;
    if (NT < area.WorkAreaTop) NT = area.WorkAreaTop;
    if (NL + Width() > area.WorkAreaLeft + area.WorkAreaWidth)
        NL = area.WorkAreaLeft + area.WorkAreaWidth - Width();
    if (NT + Height() > area.WorkAreaTop + area.WorkAreaHeight)
        NT = area.WorkAreaTop + area.WorkAreaHeight - Height();
    SetBounds(NL, NT, Width(), Height());
}
