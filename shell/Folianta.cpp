// The program entry: create the main window and run the event loop until it closes.
#include <cstdio>
#include <string_view>

#include "shell/Unit1.h"
#include "vcl/Application.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--terminal") {
            std::fprintf(stderr, "usage: folianta [--terminal]\n");
            return 2;
        }
        Application.Screen = TScreenChoice::Terminal;
    }
    TForm1* Form1 = nullptr;
    Application.Initialize();
    Application.CreateForm(Form1);
    return Application.Run();
}
