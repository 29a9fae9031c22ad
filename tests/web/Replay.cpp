// Replays input on the reader's main form without a display and writes the form's canvas after the
// steps that ask for it: the pixels a backend must show for the same input. Runs on text.dta of the
// current directory, as the reader does.
//
// Steps, one a line on standard input:
//   area W H             the work area
//   key VK SHIFT         a key press (virtual-key code, shift state bits)
//   down BUTTON X Y      a button press at a client point (0 left, 1 middle, 2 right)
//   up BUTTON X Y        its release
//   move X Y             the pointer to a client point
//   dblclick             the second press of a double-click, before its MouseDown
//   wheel DELTA          a wheel turn, 120 a notch, positive away from the user
//   fit ROWS             the form in a terminal of ROWS rows: it fits its text rows to them, as the
//                        terminal backend has it at start and at each resize
//   frame PATH           writes the canvas as RGBA bytes to PATH; prints "W H CLOSED ERRORS"
//   cells                prints "COLUMNS ROWS CLOSED ERRORS", then a line per row of the text grid with
//                        each cell as "U+XXXX/RRGGBB/RRGGBB": the character shown, text and background
// The form is created and exposed before the first step, as when its window shows.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/Unit1.h"
#include "store/CodePage852.h"
#include "vcl/HeadlessCellHost.h"
#include "vcl/TermCells.h"
#include "vcl/WebKeyTable.h"

namespace {

void WriteFrame(const TCanvas& canvas, const std::string& path) {
    std::vector<char> rgba;
    rgba.reserve(static_cast<size_t>(canvas.Width()) * canvas.Height() * 4);
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            TColor pixel = canvas.Pixel(x, y);
            rgba.insert(rgba.end(), {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                                     static_cast<char>(pixel), static_cast<char>(255)});
        }
    }
    std::ofstream(path, std::ios::binary).write(rgba.data(), static_cast<std::streamsize>(rgba.size()));
}

void WriteCells(const TCellGrid& grid) {
    for (int row = 0; row < grid.Rows(); ++row) {
        for (int column = 0; column < grid.Columns(); ++column) {
            const TCell& cell = grid.At(column, row);
            std::printf("%sU+%04X/%06X/%06X", column ? " " : "",
                        static_cast<unsigned>(kCodePage852[cell.Char]), PixelOf(cell.Text),
                        PixelOf(cell.Back));
        }
        std::printf("\n");
    }
}

}  // namespace

int main() {
    TCellHost host;
    TForm1 form(host);
    host.Grid.Follow(form);
    form.Create();
    form.Expose();
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream step(line);
        std::string verb;
        step >> verb;
        int a = 0, b = 0, c = 0;
        if (verb == "area") {
            step >> a >> b;
            host.Area = {0, 0, a, b};
        } else if (verb == "key") {
            step >> a >> b;
            form.KeyDown(static_cast<WORD>(a), static_cast<TShiftState>(b));
        } else if (verb == "down" || verb == "up") {
            step >> a >> b >> c;
            std::optional<TMouseButton> button = WebMouseButton(a);
            if (!button) return 2;
            if (*button == TMouseButton::mbLeft) host.LeftButton = verb == "down";
            if (verb == "down")
                form.MouseDown(*button, 0, b, c);
            else
                form.MouseUp(*button, 0, b, c);
        } else if (verb == "move") {
            step >> a >> b;
            form.MouseMove(0, a, b);
        } else if (verb == "dblclick") {
            form.DblClick();
        } else if (verb == "wheel") {
            step >> a;
            form.MouseWheel(a);
        } else if (verb == "fit") {
            step >> a;
            form.FitToRows(a);
        } else if (verb == "frame") {
            std::string path;
            step >> path;
            WriteFrame(*form.Canvas, path);
            std::cout << form.Canvas->Width() << ' ' << form.Canvas->Height() << ' ' << form.Closed() << ' '
                      << host.Errors.size() << std::endl;
        } else if (verb == "cells") {
            std::printf("%d %d %d %zu\n", host.Grid.Columns(), host.Grid.Rows(), form.Closed(),
                        host.Errors.size());
            WriteCells(host.Grid);
            std::fflush(stdout);
        } else if (!verb.empty()) {
            std::cerr << "unknown step: " << line << '\n';
            return 2;
        }
    }
    return 0;
}
