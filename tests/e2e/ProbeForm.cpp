// A program whose form reports each event it receives on standard output, one line each, so that the
// SDL backend can be driven through real X input without the reader on top of it.
#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "vcl/Application.h"
#include "vcl/WindowSystems.h"

namespace {

constexpr int DesignLeft = 40;
constexpr int DesignTop = 30;
constexpr int DesignClientWidth = 320;
constexpr int DesignClientHeight = 200;
constexpr TColor Fills[] = {RGB(0, 0, 128), RGB(128, 0, 0)};

void Report(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The form has no focus event; a test that holds keys across a focus change needs to know when SDL saw
// it. The watch runs as SDL queues the event, so the line may come before those of events queued earlier.
int ReportFocus(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        Report("focus");
    return 0;
}

}  // namespace

class TProbeForm : public TForm {
public:
    explicit TProbeForm(TWindowHost& host)
        : TForm(host, DesignLeft, DesignTop, DesignClientWidth, DesignClientHeight) {}

protected:
    void DoCreate() override {
        if (std::getenv("PROBE_FAIL_CREATE")) throw std::runtime_error("probe cannot start");
        Report("create");
    }
    void DoPaint() override {
        Canvas->Brush.Color = Fills[fill_];
        Canvas->FillRect({0, 0, Canvas->Width(), Canvas->Height()});
    }
    // C changes the fill, G moves and enlarges the window.
    void DoKeyDown(WORD& key, TShiftState shift) override {
        Report("key %d %d", key, shift);
        if (key == 'C') {
            fill_ = 1 - fill_;
            Paint();
        }
        if (key == 'G') SetBounds(Left() + 100, Top() + 50, Width() + 40, Height() + 20);
    }
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        Report("down %d %d %d %d", static_cast<int>(button), shift, x, y);
    }
    void DoMouseMove(TShiftState shift, int x, int y) override {
        Report("move %d %d %d left=%d", shift, x, y, GetAsyncKeyState(VK_LBUTTON) < 0);
    }
    void DoDblClick() override { Report("dblclick"); }
    void DoMouseWheelDown() override { Report("wheel down"); }
    void DoMouseWheelUp() override { Report("wheel up"); }
    void DoPopupMenuChange() override { Report("popup"); }

private:
    int fill_ = 0;
};

TProbeForm* ProbeForm;

// The SDL backend linked in, without the desktop program's choice and its module.
std::unique_ptr<TWindowSystem> MakeWindowSystem(TScreenChoice) {
    TWindowOpening window = OpenSdlWindowSystem();
    if (!window.System) throw ENoScreen("cannot open a window: " + window.Refused);
    return std::move(window.System);
}

int main() {
    Application.Initialize();
    SDL_AddEventWatch(ReportFocus, nullptr);
    Application.CreateForm(ProbeForm);
    return Application.Run();
}
