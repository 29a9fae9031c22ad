// End-to-end test support: a private X server (Xvfb), programs started on it, and real input and
// screenshots through Xlib and XTest. Every wait polls its condition under a time bound.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/Files.h"

namespace e2e {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// Polls the condition every few milliseconds until it holds or the timeout has passed.
bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout);

struct TImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB, row by row

    std::uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    // 8-bit RGB PNG, for the README and for looking at a failure.
    bool WritePng(const std::string& path) const;
};

// A rectangle on the root window.
struct TGeometry {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TGeometry&, const TGeometry&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TGeometry& g) {
        return out << g.Width << 'x' << g.Height << '+' << g.X << '+' << g.Y;
    }
};

// A child process whose standard output and error go to files; killed if still running at the end.
// In its environment changes, an empty value removes the variable.
class TProcess {
public:
    TProcess(const std::string& program, const std::string& workDir,
             const std::map<std::string, std::string>& environment,
             const std::vector<std::string>& arguments = {});
    ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    bool Running();
    // Sends the signal to the running program.
    void Signal(int signal);
    // The exit code (128 + signal when killed by one), or nothing if it still runs after the timeout.
    std::optional<int> WaitExit(Milliseconds timeout);
    std::string Stdout() const;
    std::string Stderr() const;
    bool WaitForStdout(const std::string& text, Milliseconds timeout);

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    TTempDir logs_;
};

// An Xvfb of 1280x1024x24 on a free display, with a connection of the test's own.
class TXSession {
public:
    TXSession();
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    const std::string& DisplayName() const { return displayName_; }
    Display* Connection() const { return display_; }

    // Starts a program on this display, with FOLIANTA_ERRORS_TO_STDERR set.
    std::unique_ptr<TProcess> Start(const std::string& program, const std::string& workDir,
                                    std::map<std::string, std::string> environment = {},
                                    const std::vector<std::string>& arguments = {}) const;

    // A viewable top-level window of that name, or 0 when none appears in time.
    Window FindWindow(const std::string& name, Milliseconds timeout) const;
    // The window's inside on the root window.
    TGeometry Geometry(Window window) const;
    bool Focus(Window window) const;

    // Loads an XKB layout ("us", "hu", ...) as setxkbmap does.
    bool SetKeyboardLayout(const std::string& layout) const;
    void Key(const std::string& keysym, const std::vector<std::string>& modifiers = {}) const;
    void KeyDown(const std::string& keysym, bool down) const;
    void MoveTo(int rootX, int rootY) const;
    void Button(unsigned button, bool down) const;
    void Click(unsigned button) const;
    // Positive notches turn the wheel away from the user (button 4), negative towards (button 5).
    void Wheel(int notches) const;

    TImage Capture(const TGeometry& rect) const;
    // What a window manager sends when the user closes the window: WM_PROTOCOLS / WM_DELETE_WINDOW.
    void RequestClose(Window window) const;
    void Resize(Window window, int width, int height) const;

private:
    pid_t serverPid_ = -1;
    std::string displayName_;
    Display* display_ = nullptr;
};

}  // namespace e2e
