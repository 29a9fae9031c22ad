/*
 * Creates the window at its design bounds and paints its canvas black.
 */
#include "shell/Unit1.h"

TForm1::TForm1(TWindowHost& host)
    : TForm(host, DesignLeft, DesignTop, DesignClientWidth, DesignClientHeight) {
    Canvas->Brush.Color = clBlack;
    Canvas->FillRect({0, 0, Canvas->Width(), Canvas->Height()});
}
