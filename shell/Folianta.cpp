// The program entry: create the main window and run the event loop until it closes.
#include "shell/Signals.h"
#include "shell/Unit1.h"
#include "vcl/Application.h"

int main() {
    InstallTerminationHandlers();
    TForm1* Form1 = nullptr;
    Application.Initialize();
    Application.CreateForm(Form1);
    return Application.Run();
}
