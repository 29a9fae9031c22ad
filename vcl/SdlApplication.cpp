// The SDL2 backend of the windowing layer: the main form's window, whose client area shows the form's
// canvas, and the event loop that turns SDL events into the form's entry points.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "WindowIcon.inc"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "vcl/SdlInput.h"
#include "vcl/SdlKeyTable.h"
#include "vcl/WindowSystems.h"

namespace {

// A failure of SDL once the window system runs: the call and SDL's reason.
std::string Failure(const char* call) {
    return std::string("cannot open a window: ") + call + ": " + SDL_GetError();
}

// Where the user names no driver, only those that show a window on a display that is named are tried:
// without one SDL would fall back to a driver that shows nothing, and the reader would run unseen.
std::string DriversForDisplays() {
    std::string drivers;
    if (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) drivers = "x11";
    if (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// Why no driver could start: the displays named, each with the variable that names it.
std::string NoDisplayOpened(const std::string& drivers) {
    if (drivers.empty()) return NoDisplayNamed;
    std::string x11 = std::string("the display ") +
                      (drivers.starts_with("x11") ? std::getenv("DISPLAY") : "") + " (DISPLAY)";
    std::string wayland = std::string("the Wayland display ") +
                          (drivers.ends_with("wayland") ? std::getenv("WAYLAND_DISPLAY") : "") +
                          " (WAYLAND_DISPLAY)";
    if (drivers == "x11") return x11 + " cannot be opened";
    if (drivers == "wayland") return wayland + " cannot be opened";
    return "neither " + x11 + " nor " + wayland + " can be opened";
}

// The window's client rectangle on the screen for the form's outer rectangle under our own frame model,
// which does not depend on what frame a window manager draws (if any).
SDL_Rect ClientRect(int left, int top, int width, int height) {
    return {left + TFrame::ClientLeft, top + TFrame::ClientTop, std::max(1, width - TFrame::ExtraWidth),
            std::max(1, height - TFrame::ExtraHeight)};
}

std::optional<TMouseButton> MouseButtonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return TMouseButton::mbLeft;
        case SDL_BUTTON_RIGHT:
            return TMouseButton::mbRight;
        case SDL_BUTTON_MIDDLE:
            return TMouseButton::mbMiddle;
        default:
            return std::nullopt;
    }
}

// Signed, 120 per notch, positive when the wheel turns away from the user.
int WheelDelta(const SDL_MouseWheelEvent& wheel) {
    int delta = static_cast<int>(std::lround(wheel.preciseY * 120));
    return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -delta : delta;
}

}  // namespace

class TSdlHost : public TWindowSystem {
public:
    TSdlHost();
    ~TSdlHost() override;
    // Starts SDL's video on a display; why it cannot, or nothing.
    std::string Open();

    void Attach(TForm& form) override;
    int Run() override;
    void Show();
    void Hide();
    // Runs the form's entry point for an event; false when the event means nothing to the form.
    bool Dispatch(const SDL_Event& event);
    // Copies the form's canvas to the window.
    void Present();

    void BoundsChanged(int left, int top, int width, int height) override;
    void CloseWindow() override { closing_ = true; }
    void ShowError(const std::string& message) override;
    TWorkArea WorkArea() const override;
    bool LeftButtonDown() const override;

private:
    void createWindow(const SDL_Rect& client);
    void place(const SDL_Rect& client);
    bool mouseDown(const SDL_MouseButtonEvent& event);
    bool mouseUp(const SDL_MouseButtonEvent& event);
    bool windowEvent(const SDL_WindowEvent& event);
    void keepFormSize();
    SDL_Window* shownWindow() const;
    void keyDown(const SDL_KeyboardEvent& event);
    void windowSystemInput(const SDL_SysWMmsg* message);
    TShiftState shiftState(Uint16 sdlMod) const { return ShiftStateFor(input_ ? input_->Mod : sdlMod); }

    TForm* form_ = nullptr;
    SDL_Window* window_ = nullptr;
    bool closing_ = false;
    // The latest input event of the window system, where the backend reads them (X11).
    std::optional<TWindowSystemInput> input_;
};

TSdlHost::TSdlHost() {
    // The first click on a window without focus is a click like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A reader is no game: leave the compositor and the screen saver alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The canvas goes to the window as plain pixels. A GPU-texture surface would make SDL destroy the
    // window and create another one on the first copy, and nothing here needs the GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The program's own handlers end it on SIGTERM and SIGINT: SDL's would only queue a quit event, which
    // nobody reads while a message box runs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

std::string TSdlHost::Open() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    std::string drivers = asked && *asked ? asked : DriversForDisplays();
    if (drivers.empty()) return NoDisplayOpened(drivers);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::string why = asked && *asked
                              ? "SDL's video driver \"" + drivers + "\" (SDL_VIDEODRIVER): " + SDL_GetError()
                              : NoDisplayOpened(drivers);
        SDL_Quit();
        return why;
    }
    // The window system's own input events come first, for the AltGr state SDL does not tell apart.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_EnableScreenSaver();
    // Keys reach the form as key-down events only; no text input or input method is involved.
    SDL_StopTextInput();
    return "";
}

// The window and SDL stay until the process ends. While SDL_WaitEvent blocks, SDL wakes itself with a
// message to the window sent over a second X connection; destroying the window and then closing that
// connection in SDL_Quit can meet the message's BadWindow error, whose default handler exits with 1.
TSdlHost::~TSdlHost() = default;

void TSdlHost::Attach(TForm& form) {
    form_ = &form;
    if (!window_) createWindow(ClientRect(form.Left(), form.Top(), form.Width(), form.Height()));
}

void TSdlHost::createWindow(const SDL_Rect& client) {
    window_ = SDL_CreateWindow(Application.Title.c_str(), client.x, client.y, client.w, client.h,
                               SDL_WINDOW_HIDDEN);
    if (!window_) throw ENoScreen(Failure("SDL_CreateWindow"));
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32*>(WindowIconPixels), WindowIconSize,
                                           WindowIconSize, 32, WindowIconSize * 4, SDL_PIXELFORMAT_RGB888);
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void TSdlHost::Show() {
    SDL_SetWindowTitle(window_, Application.Title.c_str());
    SDL_ShowWindow(window_);
    Present();
}

void TSdlHost::Hide() {
    SDL_HideWindow(window_);
}

void TSdlHost::BoundsChanged(int left, int top, int width, int height) {
    SDL_Rect client = ClientRect(left, top, width, height);
    if (window_)
        place(client);
    else
        createWindow(client);
}

void TSdlHost::place(const SDL_Rect& client) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    if (x != client.x || y != client.y) SDL_SetWindowPosition(window_, client.x, client.y);
    SDL_GetWindowSize(window_, &w, &h);
    if (w != client.w || h != client.h) SDL_SetWindowSize(window_, client.w, client.h);
}

// The window is not resizable, but without a window manager nothing enforces that: whatever size
// someone else gives it, it goes back to the form's.
void TSdlHost::keepFormSize() {
    place(ClientRect(form_->Left(), form_->Top(), form_->Width(), form_->Height()));
}

bool TSdlHost::Dispatch(const SDL_Event& event) {
    if (!form_) return false;
    switch (event.type) {
        case SDL_KEYDOWN:
            keyDown(event.key);
            return true;
        case SDL_MOUSEBUTTONDOWN:
            return mouseDown(event.button);
        case SDL_MOUSEBUTTONUP:
            return mouseUp(event.button);
        case SDL_MOUSEMOTION:
            form_->MouseMove(shiftState(SDL_GetModState()), event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEWHEEL:
            form_->MouseWheel(WheelDelta(event.wheel));
            return true;
        case SDL_WINDOWEVENT:
            return windowEvent(event.window);
        case SDL_QUIT:
            form_->Close();
            return true;
        case SDL_SYSWMEVENT:
            windowSystemInput(event.syswm.msg);
            return false;
        default:
            return false;
    }
}

// Where the window system's events are read, a key-down counts only when a key press of the window
// system came just before it. SDL also makes up key-downs for the keys it finds held when the window
// gets focus; on the original platform a key pressed in another window never reaches this one.
void TSdlHost::keyDown(const SDL_KeyboardEvent& event) {
    if (input_) {
        if (!input_->KeyPressed) return;
        input_->KeyPressed = false;
    }
    form_->KeyDown(VirtualKeyFor(event.keysym), shiftState(event.keysym.mod));
}

void TSdlHost::windowSystemInput(const SDL_SysWMmsg* message) {
    std::optional<TWindowSystemInput> input = WindowSystemInputIn(message);
    if (!input) return;
    if (input->Input || !input_)
        input_ = input;
    else
        input_->KeyPressed = false;
}

bool TSdlHost::mouseDown(const SDL_MouseButtonEvent& event) {
    std::optional<TMouseButton> button = MouseButtonOf(event.button);
    if (!button) return false;
    if (*button == TMouseButton::mbLeft) {
        // Moves keep coming while the pointer outruns the window during a drag.
        SDL_CaptureMouse(SDL_TRUE);
        // Clicks pair up as on the original platform: the second of each pair is the double-click.
        if (event.clicks % 2 == 0) form_->DblClick();
    }
    form_->MouseDown(*button, shiftState(SDL_GetModState()), event.x, event.y);
    return true;
}

bool TSdlHost::mouseUp(const SDL_MouseButtonEvent& event) {
    std::optional<TMouseButton> button = MouseButtonOf(event.button);
    if (!button) return false;
    if (*button == TMouseButton::mbLeft) SDL_CaptureMouse(SDL_FALSE);
    form_->MouseUp(*button, shiftState(SDL_GetModState()), event.x, event.y);
    return true;
}

bool TSdlHost::windowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            form_->Expose();
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            form_->Close();
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            keepFormSize();
            return true;
        default:
            return false;
    }
}

void TSdlHost::Present() {
    if (!window_ || !form_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const TCanvas& canvas = *form_->Canvas;
    int width = std::min(canvas.Width(), surface->w);
    int height = std::min(canvas.Height(), surface->h);
    if (width < surface->w || height < surface->h)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (width > 0 && height > 0 && SDL_LockSurface(surface) == 0) {
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, canvas.Pixels(), canvas.Width() * 4,
                          surface->format->format, surface->pixels, surface->pitch);
        SDL_UnlockSurface(surface);
    }
    SDL_UpdateWindowSurface(window_);
}

SDL_Window* TSdlHost::shownWindow() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) ? window_ : nullptr;
}

void TSdlHost::ShowError(const std::string& message) {
    bool toStderr = std::getenv("FOLIANTA_ERRORS_TO_STDERR") != nullptr;
    if (toStderr || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Application.Title.c_str(), message.c_str(),
                                             shownWindow()) != 0) {
        std::fprintf(stderr, "error: %s\n", message.c_str());
    }
}

TWorkArea TSdlHost::WorkArea() const {
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) SDL_GetDisplayBounds(0, &area);
    return {area.x, area.y, area.w, area.h};
}

bool TSdlHost::LeftButtonDown() const {
    return (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
}

int TSdlHost::Run() {
    if (closing_) return 0;
    Show();
    SDL_Event event;
    while (!closing_) {
        if (!SDL_WaitEvent(&event)) {
            std::fprintf(stderr, "folianta: SDL_WaitEvent: %s\n", SDL_GetError());
            return 1;
        }
        bool handled = Dispatch(event);
        // Whatever else is already queued goes through before the picture is copied once.
        while (!closing_ && SDL_PollEvent(&event)) handled = Dispatch(event) || handled;
        if (handled && !closing_) Present();
    }
    Hide();
    return 0;
}

TWindowOpening OpenSdlWindowSystem() {
    auto host = std::make_unique<TSdlHost>();
    std::string refused = host->Open();
    if (!refused.empty()) return {nullptr, refused};
    return {std::move(host), ""};
}
