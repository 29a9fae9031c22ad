#include "shell/Unit1.h"

void TForm1::FormMouseWheelDown(TObject*) {}

void TForm1::FormMouseWheelUp(TObject*) {}
