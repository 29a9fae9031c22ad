/*
 * Runs a private X server and the programs under test as child processes, and drives and observes
 * them through Xlib and XTest. A TXSession starts the server, learns its display number through a
 * pipe and connects to it; Start then hands that display to a TProcess through the environment.
 * Input methods end with XSync, so the server has processed the request when they return, but the
 * program may not have reacted yet: callers poll for the result with WaitUntil. A child is reaped
 * once, and its pid is not used after that.
 */
#include "tests/e2e/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/Files.h"

extern char** environ;

namespace e2e {
namespace {

// Applies separately to reading the display number and to connecting, so a failing session can
// take about twice this long.
constexpr Milliseconds ServerStartTimeout = 10s;
constexpr Milliseconds StopTimeout = 3s;
constexpr Milliseconds PollInterval = 5ms;

// Requests on a window that has just gone away must not end the test program.
int IgnoreXError(Display*, XErrorEvent*) {
    // Xlib's default handler would exit the process. With this one, calls report failure through
    // their results, which the helpers below check.
    return 0;
}

// Follows the shell's convention: exit(3) gives 3, an end by SIGTERM (15) gives 143. The status
// must come from a waitpid that reports ended children only.
int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The map holds one entry per name, so a change replaces the inherited value instead of adding a
// second entry for the same variable.
std::vector<std::string> EnvironmentOf(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
        // The first equals sign splits the entry, so "A=b=c" gives the name A and the value "b=c".
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value.empty())
            merged.erase(name);
        else
            merged[name] = value;
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
    return result;
}

// Builds the null-terminated array that exec expects. The pointers lead into the given strings, so
// the vector must outlive the result and stay unchanged.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void RedirectInChild(int fd, const std::string& path) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed a second time.
    if (file < 0 || dup2(file, fd) < 0) _exit(126);
    close(file);
}

// Everything the child needs is prepared before the fork, so the child calls only what is safe there.
// In the environment changes, an empty value removes the variable.
// passFd, when given, is left open for the program.
pid_t Spawn(std::vector<std::string> argv, const std::map<std::string, std::string>& environmentChanges = {},
            const std::string& workDir = {}, const std::string& outPath = "/dev/null",
            const std::string& errPath = "/dev/null", int passFd = -1) {
    std::vector<std::string> environment = EnvironmentOf(environmentChanges);
    std::vector<char*> argvPointers = PointersTo(argv);
    std::vector<char*> envp = PointersTo(environment);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // The parent does not learn here whether the program started: a failed setup or exec shows up
    // later as exit code 126 or 127.
    if (pid > 0) return pid;
    // A test that dies leaves no X server or program behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    RedirectInChild(STDOUT_FILENO, outPath);
    RedirectInChild(STDERR_FILENO, errPath);
    // Clears close-on-exec in the child's copy of the descriptor only. The parent's copy keeps the
    // flag, so programs spawned later do not inherit it.
    if (passFd >= 0 && fcntl(passFd, F_SETFD, 0) != 0) _exit(126);
    // Comes after the redirections, so relative log paths refer to the test's directory, while a
    // relative program path with a slash refers to workDir.
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    execvpe(argvPointers[0], argvPointers.data(), envp.data());
    // Reached only when exec failed.
    _exit(127);
}

// Asks first, so that the X server can remove its lock file and socket, and kills after
// StopTimeout. The pid must be a child not yet reaped; it is reaped on return.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, StopTimeout);
    if (ended) return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// The display number Xvfb writes to its -displayfd pipe once it listens; nothing when it ends first or
// stays silent past the timeout.
std::optional<int> ReadDisplayNumber(int fd, Milliseconds timeout) {
    // One deadline covers all reads: each poll gets only the time left, so a number arriving in
    // pieces does not extend the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[16];
        ssize_t count = read(fd, buffer, sizeof buffer);
        // Zero means end of file: the server has ended. This is seen only because the caller has
        // closed its own write end.
        if (count <= 0) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return std::atoi(text.c_str());
}

std::string WindowName(Display* display, Window window) {
    XTextProperty name{};
    if (!XGetWMName(display, window, &name) || !name.value) return {};
    std::string result(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
    return result;
}

// IsViewable also requires every ancestor to be mapped, so a window that is created but not yet
// shown does not count.
bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Searches depth first, the window before its children, and so also finds a window placed inside a
// window manager's frame. A window that vanishes during the search counts as no match.
Window FindNamed(Display* display, Window window, const std::string& name) {
    if (WindowName(display, window) == name && Viewable(display, window)) return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = FindNamed(display, children[i], name);
    if (children) XFree(children);
    return found;
}

// Scales one colour channel to 0..255, whatever its width. With the 5-bit mask 0xF800 the shift is
// 11 and top is 31, so a channel value of 16 becomes 16 * 255 / 31 = 131.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
    // A zero mask would make __builtin_ctzl undefined and the division below a division by zero.
    if (!mask) return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long top = mask >> shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / top);
}

// libpng reports an error by a jump back to the setjmp here, so nothing with a destructor lives in this
// frame.
bool WritePngImage(png_structp png, png_infop info, FILE* file, int width, int height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

// The condition is tested at least once, even with a zero timeout, and again after the last sleep.
// A slow condition is not interrupted, so the wait can outlast the timeout.
bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return true;
}

// 8-bit RGB and nothing else: no gamma or colour space chunk, so that viewers show the pixels as they are.
bool TImage::WritePng(const std::string& path) const {
    std::vector<png_byte> rgb;
    rgb.reserve(Pixels.size() * 3);
    for (std::uint32_t pixel : Pixels) {
        rgb.push_back(static_cast<png_byte>(pixel >> 16));
        rgb.push_back(static_cast<png_byte>(pixel >> 8));
        rgb.push_back(static_cast<png_byte>(pixel));
    }
    std::vector<png_bytep> rows;
    // Row y starts at byte y * 3 * Width, so rows of 816 pixels lie 2448 bytes apart. The pointers
    // lead into rgb, which must not grow from here on.
    for (int y = 0; y < Height; ++y) rows.push_back(rgb.data() + static_cast<std::size_t>(y) * 3 * Width);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = info && WritePngImage(png, info, file, Width, Height, rows.data());
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even after a failed write; a failure to flush
    // the last bytes also counts.
    return std::fclose(file) == 0 && written;
}

TProcess::TProcess(const std::string& program, const std::string& workDir,
                   const std::map<std::string, std::string>& environment,
                   const std::vector<std::string>& arguments) {
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_ = Spawn(command, environment, workDir, logs_ / "stdout", logs_ / "stderr");
}

TProcess::~TProcess() {
    // Running() reaps a child that has already ended, so the kill below cannot reach another
    // process that was given the same pid.
    if (!Running()) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

// Reaps the child the first time it is found ended and stores the exit code. Later calls answer
// from exitCode_ and leave the pid alone, since the system may have reused it.
bool TProcess::Running() {
    int status = 0;
    if (!exitCode_ && waitpid(pid_, &status, WNOHANG) == pid_) exitCode_ = ExitCodeOf(status);
    return !exitCode_;
}

void TProcess::Signal(int signal) {
    if (Running()) kill(pid_, signal);
}

std::optional<int> TProcess::WaitExit(Milliseconds timeout) {
    // The result can be ignored: exitCode_ is still empty exactly when the program has not been
    // seen to end.
    WaitUntil([&] { return !Running(); }, timeout);
    return exitCode_;
}

std::string TProcess::Stdout() const {
    return ReadFile(logs_ / "stdout");
}
std::string TProcess::Stderr() const {
    return ReadFile(logs_ / "stderr");
}

bool TProcess::WaitForStdout(const std::string& text, Milliseconds timeout) {
    // Searches the whole output again on each poll, so text written in several pieces is found
    // too.
    return WaitUntil([&] { return Stdout().find(text) != std::string::npos; }, timeout);
}

// Xvfb picks a display no other server holds, so tests may start sessions in parallel.
TXSession::TXSession() {
    XSetErrorHandler(IgnoreXError);
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The child has the pipe's write end under the same descriptor number, so the number can go on
    // the command line. With -noreset the server does not reset when its last client disconnects.
    serverPid_ = Spawn({"Xvfb", "-displayfd", std::to_string(channel[1]), "-screen", "0", "1280x1024x24",
                        "-nolisten", "tcp", "-noreset"},
                       {}, {}, "/dev/null", "/dev/null", channel[1]);
    // While this copy stays open, a server that dies early would not cause an end of file on the
    // pipe.
    close(channel[1]);
    std::optional<int> number = ReadDisplayNumber(channel[0], ServerStartTimeout);
    close(channel[0]);
    if (number) {
        displayName_ = ":" + std::to_string(*number);
        WaitUntil([&] { return (display_ = XOpenDisplay(displayName_.c_str())) != nullptr; },
                  ServerStartTimeout);
    }
    if (!display_) {
        // The destructor does not run when the constructor throws, so the server must be stopped
        // here.
        Stop(serverPid_);
        throw std::runtime_error("Xvfb did not start");
    }
    // A key held while the test is descheduled must not repeat.
    XAutoRepeatOff(display_);
}

TXSession::~TXSession() {
    // The connection closes before the server stops, because Xlib ends the whole process when it
    // finds its connection broken.
    if (display_) XCloseDisplay(display_);
    if (serverPid_ > 0) Stop(serverPid_);
}

std::unique_ptr<TProcess> TXSession::Start(const std::string& program, const std::string& workDir,
                                           std::map<std::string, std::string> environment,
                                           const std::vector<std::string>& arguments) const {
    // These settings come after the caller's and override them. Removing WAYLAND_DISPLAY keeps the
    // program off the desktop session the test may run in.
    environment["DISPLAY"] = displayName_;
    environment["FOLIANTA_ERRORS_TO_STDERR"] = "1";
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["WAYLAND_DISPLAY"] = "";
    return std::make_unique<TProcess>(program, workDir, environment, arguments);
}

Window TXSession::FindWindow(const std::string& name, Milliseconds timeout) const {
    Window found = 0;
    WaitUntil([&] { return (found = FindNamed(display_, DefaultRootWindow(display_), name)) != 0; }, timeout);
    return found;
}

TGeometry TXSession::Geometry(Window window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a frame, so the inner
    // corner is translated to root coordinates.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

bool TXSession::Focus(Window window) const {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    // The request can fail, for instance on a window that is not viewable, and the error is
    // ignored, so the focus is read back.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == window;
}

bool TXSession::SetKeyboardLayout(const std::string& layout) const {
    pid_t pid = Spawn({"setxkbmap", "-display", displayName_, layout});
    int status = 0;
    bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ServerStartTimeout);
    if (!ended) Stop(pid);
    // After a timeout status is still 0, which would look like success without the check of ended.
    return ended && ExitCodeOf(status) == 0;
}

void TXSession::KeyDown(const std::string& keysym, bool down) const {
    KeySym symbol = XStringToKeysym(keysym.c_str());
    // Gives the physical key under the current layout, without the Shift it may need: "A" and "a"
    // give the same key, and the caller passes Shift as a modifier.
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    if (!code) throw std::runtime_error("no key for keysym " + keysym);
    XTestFakeKeyEvent(display_, code, down, CurrentTime);
    XSync(display_, False);
}

void TXSession::Key(const std::string& keysym, const std::vector<std::string>& modifiers) const {
    for (const std::string& modifier : modifiers) KeyDown(modifier, true);
    KeyDown(keysym, true);
    KeyDown(keysym, false);
    // Modifiers are released in reverse order, the last one pressed first.
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        KeyDown(*modifier, false);
}

void TXSession::MoveTo(int rootX, int rootY) const {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void TXSession::Button(unsigned button, bool down) const {
    XTestFakeButtonEvent(display_, button, down, CurrentTime);
    XSync(display_, False);
}

void TXSession::Click(unsigned button) const {
    Button(button, true);
    Button(button, false);
}

void TXSession::Wheel(int notches) const {
    for (int i = 0; i < std::abs(notches); ++i) Click(notches > 0 ? 4 : 5);
}

TImage TXSession::Capture(const TGeometry& rect) const {
    int screen = DefaultScreen(display_);
    // XGetImage fails on a rectangle that leaves the screen, so it is clipped: X = -10 with width
    // 100 gives an image 90 wide, whose first column is screen column 0. The image can thus be
    // smaller than asked, or empty.
    int left = std::max(rect.X, 0), top = std::max(rect.Y, 0);
    int right = std::min(rect.X + rect.Width, DisplayWidth(display_, screen));
    int bottom = std::min(rect.Y + rect.Height, DisplayHeight(display_, screen));
    if (right <= left || bottom <= top) return {};
    // Reads the root window, so the image shows what is on the screen, including other windows
    // that cover the area.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), left, top, right - left, bottom - top,
                              AllPlanes, ZPixmap);
    if (!image) return {};
    TImage result{right - left, bottom - top, {}};
    result.Pixels.reserve(static_cast<size_t>(result.Width) * result.Height);
    for (int y = 0; y < result.Height; ++y) {
        for (int x = 0; x < result.Width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            result.Pixels.push_back(Channel(pixel, image->red_mask) << 16 |
                                    Channel(pixel, image->green_mask) << 8 |
                                    Channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return result;
}

void TXSession::RequestClose(Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. It is only a
    // request: the window stays until the program acts on it.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void TXSession::Resize(Window window, int width, int height) const {
    // The program may set its own size again afterwards, so the outcome has to be polled through
    // Geometry.
    XResizeWindow(display_, window, width, height);
    XSync(display_, False);
}

}  // namespace e2e
