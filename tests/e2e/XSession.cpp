#include "tests/e2e/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

constexpr int FirstDisplay = 90;
constexpr int LastDisplay = 189;
constexpr Milliseconds ServerStartTimeout = 10s;
constexpr Milliseconds StopTimeout = 3s;
constexpr Milliseconds PollInterval = 5ms;

// Requests on a window that has just gone away must not end the test program.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> EnvironmentOf(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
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

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void RedirectInChild(int fd, const std::string& path) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || dup2(file, fd) < 0) _exit(126);
    close(file);
}

// Everything the child needs is prepared before the fork, so the child calls only what is safe there.
// In the environment changes, an empty value removes the variable.
pid_t Spawn(std::vector<std::string> argv, const std::map<std::string, std::string>& environmentChanges = {},
            const std::string& workDir = {}, const std::string& outPath = "/dev/null",
            const std::string& errPath = "/dev/null") {
    std::vector<std::string> environment = EnvironmentOf(environmentChanges);
    std::vector<char*> argvPointers = PointersTo(argv);
    std::vector<char*> envp = PointersTo(environment);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid > 0) return pid;
    // A test that dies leaves no X server or program behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    RedirectInChild(STDOUT_FILENO, outPath);
    RedirectInChild(STDERR_FILENO, errPath);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    execvpe(argvPointers[0], argvPointers.data(), envp.data());
    _exit(127);
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, StopTimeout);
    if (ended) return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

pid_t LockHolder(const std::string& lockFile) {
    std::string text = ReadFile(lockFile);
    return text.empty() ? -1 : static_cast<pid_t>(std::atol(text.c_str()));
}

std::string WindowName(Display* display, Window window) {
    XTextProperty name{};
    if (!XGetWMName(display, window, &name) || !name.value) return {};
    std::string result(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
    return result;
}

bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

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

std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long top = mask >> shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / top);
}

std::uint32_t Crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const std::string& bytes) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// A PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::string& out, const std::string& type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string typed = type + data;
    out += typed;
    PutBigEndian(out, Crc32(typed));
}

// Bits packed from the lowest bit of each byte up, as deflate stores them.
class TBitWriter {
public:
    // A value of count bits, lowest bit first: the extra bits and the block header.
    void Bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit(value >> i & 1);
    }
    // A Huffman code, highest bit first.
    void Code(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) Bit(code >> i & 1);
    }
    std::string Finish() {
        if (used_) bytes_.push_back(static_cast<char>(current_));
        return bytes_;
    }

private:
    void Bit(std::uint32_t bit) {
        current_ |= bit << used_;
        if (++used_ < 8) return;
        bytes_.push_back(static_cast<char>(current_));
        current_ = 0;
        used_ = 0;
    }

    std::string bytes_;
    std::uint32_t current_ = 0;
    int used_ = 0;
};

// The fixed Huffman codes of deflate (RFC 1951, 3.2.6).
void PutSymbol(TBitWriter& out, int symbol) {
    if (symbol < 144)
        out.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        out.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        out.Code(symbol - 256, 7);
    else
        out.Code(0xC0 + symbol - 280, 8);
}

void PutMatch(TBitWriter& out, int length, int distance) {
    static constexpr int LengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int LengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr int DistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr int DistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    int code = 28;
    while (LengthBase[code] > length) --code;
    PutSymbol(out, 257 + code);
    out.Bits(length - LengthBase[code], LengthExtra[code]);
    code = 29;
    while (DistanceBase[code] > distance) --code;
    out.Code(code, 5);
    out.Bits(distance - DistanceBase[code], DistanceExtra[code]);
}

// A zlib stream of one deflate block with the fixed codes, its repeats found through a hash of the
// next three bytes: far from the best compression, but a screenshot of text shrinks to a few percent.
std::string Zlib(const std::string& raw) {
    constexpr int MinMatch = 3, MaxMatch = 258, Window = 32768, MaxTries = 64, HashBits = 15;
    const int size = static_cast<int>(raw.size());
    auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(raw[i])); };
    auto hash = [&](int i) {
        return (byte(i) << 10 ^ byte(i + 1) << 5 ^ byte(i + 2)) & ((1 << HashBits) - 1);
    };
    std::vector<int> latest(1 << HashBits, -1), earlier(raw.size(), -1);
    auto remember = [&](int i) {
        if (i + MinMatch > size) return;
        earlier[i] = latest[hash(i)];
        latest[hash(i)] = i;
    };

    TBitWriter out;
    out.Bits(1, 1);  // the last block
    out.Bits(1, 2);  // fixed Huffman codes
    for (int i = 0; i < size;) {
        int bestLength = 0, bestDistance = 0;
        if (i + MinMatch <= size) {
            int limit = std::min(MaxMatch, size - i);
            int tries = MaxTries;
            for (int from = latest[hash(i)]; from >= 0 && i - from <= Window && tries-- > 0;
                 from = earlier[from]) {
                int length = 0;
                while (length < limit && raw[from + length] == raw[i + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - from;
                    if (length == limit) break;
                }
            }
        }
        if (bestLength >= MinMatch) {
            PutMatch(out, bestLength, bestDistance);
            for (int k = 0; k < bestLength; ++k) remember(i + k);
            i += bestLength;
        } else {
            PutSymbol(out, static_cast<int>(byte(i)));
            remember(i);
            ++i;
        }
    }
    PutSymbol(out, 256);  // end of block
    std::string stream = "\x78\x01" + out.Finish();
    PutBigEndian(stream, Adler32(raw));
    return stream;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return true;
}

TTempDir::TTempDir() {
    char pattern[] = "/tmp/folianta-e2e-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TTempDir::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + name);
}

bool TImage::WritePpm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << Width << ' ' << Height << "\n255\n";
    for (std::uint32_t pixel : Pixels) {
        out.put(static_cast<char>(pixel >> 16))
            .put(static_cast<char>(pixel >> 8))
            .put(static_cast<char>(pixel));
    }
    return static_cast<bool>(out);
}

bool TImage::WritePng(const std::string& path) const {
    std::string raw;
    raw.reserve(static_cast<size_t>(Height) * (3 * Width + 1));
    for (int y = 0; y < Height; ++y) {
        raw.push_back(0);  // filter type None
        for (int x = 0; x < Width; ++x) {
            std::uint32_t pixel = At(x, y);
            raw.push_back(static_cast<char>(pixel >> 16));
            raw.push_back(static_cast<char>(pixel >> 8));
            raw.push_back(static_cast<char>(pixel));
        }
    }
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(Width));
    PutBigEndian(header, static_cast<std::uint32_t>(Height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filters, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", Zlib(raw));
    PutChunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out << png;
    return static_cast<bool>(out);
}

TProcess::TProcess(const std::string& program, const std::string& workDir,
                   const std::map<std::string, std::string>& environment) {
    pid_ = Spawn({program}, environment, workDir, logs_.Path() + "/stdout", logs_.Path() + "/stderr");
}

TProcess::~TProcess() {
    if (!Running()) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool TProcess::Running() {
    int status = 0;
    if (!exitCode_ && waitpid(pid_, &status, WNOHANG) == pid_) exitCode_ = ExitCodeOf(status);
    return !exitCode_;
}

std::optional<int> TProcess::WaitExit(Milliseconds timeout) {
    WaitUntil([&] { return !Running(); }, timeout);
    return exitCode_;
}

std::string TProcess::Stdout() const {
    return ReadFile(logs_.Path() + "/stdout");
}
std::string TProcess::Stderr() const {
    return ReadFile(logs_.Path() + "/stderr");
}

bool TProcess::WaitForStdout(const std::string& text, Milliseconds timeout) {
    return WaitUntil([&] { return Stdout().find(text) != std::string::npos; }, timeout);
}

TXSession::TXSession() {
    XSetErrorHandler(IgnoreXError);
    for (int number = FirstDisplay; number <= LastDisplay; ++number) {
        if (tryDisplay(number)) return;
    }
    throw std::runtime_error("no free X display from :90 on");
}

// Another test may take the same number at the same moment: the server that loses exits, and a
// connection counts only once the display's lock file names our server.
bool TXSession::tryDisplay(int number) {
    std::string lockFile = "/tmp/.X" + std::to_string(number) + "-lock";
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (std::filesystem::exists(lockFile) || std::filesystem::exists(socket)) return false;
    std::string name = ":" + std::to_string(number);
    serverPid_ = Spawn({"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    bool exited = false;
    WaitUntil(
        [&] {
            int status = 0;
            exited = waitpid(serverPid_, &status, WNOHANG) == serverPid_;
            if (exited || LockHolder(lockFile) != serverPid_) return exited;
            display_ = XOpenDisplay(name.c_str());
            return display_ != nullptr;
        },
        ServerStartTimeout);
    if (display_) {
        displayName_ = name;
        // A key held while the test is descheduled must not repeat.
        XAutoRepeatOff(display_);
        return true;
    }
    if (!exited) Stop(serverPid_);
    serverPid_ = -1;
    return false;
}

TXSession::~TXSession() {
    if (display_) XCloseDisplay(display_);
    if (serverPid_ > 0) Stop(serverPid_);
}

std::unique_ptr<TProcess> TXSession::Start(const std::string& program, const std::string& workDir,
                                           std::map<std::string, std::string> environment) const {
    environment["DISPLAY"] = displayName_;
    environment["FOLIANTA_ERRORS_TO_STDERR"] = "1";
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["WAYLAND_DISPLAY"] = "";
    return std::make_unique<TProcess>(program, workDir, environment);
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
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

bool TXSession::Focus(Window window) const {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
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
    return ended && ExitCodeOf(status) == 0;
}

void TXSession::KeyDown(const std::string& keysym, bool down) const {
    KeySym symbol = XStringToKeysym(keysym.c_str());
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    if (!code) throw std::runtime_error("no key for keysym " + keysym);
    XTestFakeKeyEvent(display_, code, down, CurrentTime);
    XSync(display_, False);
}

void TXSession::Key(const std::string& keysym, const std::vector<std::string>& modifiers) const {
    for (const std::string& modifier : modifiers) KeyDown(modifier, true);
    KeyDown(keysym, true);
    KeyDown(keysym, false);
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
    int left = std::max(rect.X, 0), top = std::max(rect.Y, 0);
    int right = std::min(rect.X + rect.Width, DisplayWidth(display_, screen));
    int bottom = std::min(rect.Y + rect.Height, DisplayHeight(display_, screen));
    if (right <= left || bottom <= top) return {};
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
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void TXSession::Resize(Window window, int width, int height) const {
    XResizeWindow(display_, window, width, height);
    XSync(display_, False);
}

}  // namespace e2e
