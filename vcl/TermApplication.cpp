// The terminal backend of the windowing layer: the main form's drawing shown as character cells in the
// terminal the program runs in, and the terminal's keys, mouse and size changes turned into the form's
// entry points. The screen stands at the terminal's top-left corner; the window's place and dragging
// have no meaning here, and the font size keys change nothing the terminal shows (its own zoom does).
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "screen/Geometry.h"
#include "store/FileIo.h"
#include "vcl/Application.h"
#include "vcl/TermCells.h"
#include "vcl/TermColors.h"
#include "vcl/TermInfo.h"
#include "vcl/TermInput.h"
#include "vcl/TermScreen.h"
#include "vcl/TermSession.h"
#include "vcl/TermTooSmall.h"
#include "vcl/WindowSystems.h"

namespace {

// How long the rest of an escape sequence may take to arrive before a lone ESC is the Esc key.
constexpr int EscapeWaitMs = 50;
// Two left presses on one cell within this time are a double-click.
constexpr std::chrono::milliseconds DoubleClickTime{500};

// Mouse reports: buttons and wheel (no moves: dragging has no meaning here), in SGR form.
constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1000l";
constexpr std::string_view PlainColors = "\x1b[0m";
constexpr std::string_view ClearScreen = "\x1b[0m\x1b[H\x1b[2J";
// The most rows of a terminal without an alternate screen that are scrolled away at the start, which
// keeps the modes the session writes within its fixed buffer.
constexpr int MaxScrolledRows = 600;

TTextGrid TerminalSize(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_col, size.ws_row};
}

// A message line: the characters of the text a terminal cannot show as such become spaces.
std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}

// The alternate screen where the terminal has one: leaving it shows the shell's screen as it was. Where
// it has none (the Linux console, vt100) the shell's lines are scrolled up out of the screen, into the
// terminal's scrollback where it keeps one, rather than erased; on the way out the reader's screen is
// cleared and the cursor put at its top-left corner, so that the shell goes on below its own lines as
// after a `clear`.
std::string ScreenOfItsOwn(const TTermInfo& info) {
    if (!info.EnterScreen.empty()) return info.EnterScreen;
    int rows = std::clamp(TerminalSize(STDOUT_FILENO).Rows, 1, MaxScrolledRows);
    return "\x1b[" + std::to_string(rows) + ";1H" + std::string(static_cast<std::size_t>(rows), '\n');
}

}  // namespace

class TTermHost : public TWindowSystem {
public:
    TTermHost()
        : info_(ReadTermInfo(STDOUT_FILENO)),
          depth_(ColorDepthAnnounced(std::getenv("COLORTERM"))),
          screen_(depth_) {
        decoder_ = TTermDecoder(KeyDialectOf(info_.F1));
    }

    void Attach(TForm& form) override {
        form_ = &form;
        grid_.Follow(form);
    }
    int Run() override;

    // The window's size has no meaning here: the grid follows the form's text rows.
    void BoundsChanged(int, int, int, int) override {}
    void CloseWindow() override { closing_ = true; }
    void ShowError(const std::string& message) override { errors_.push_back(message); }
    // The screen fills the terminal from its corner: there is nowhere to move it to.
    TWorkArea WorkArea() const override { return {0, 0, form_->Width(), form_->Height()}; }
    bool LeftButtonDown() const override { return false; }
    bool InTerminal() const override { return true; }
    bool ShowsPixels() const override { return false; }

private:
    int loop();
    void present();
    void showError();
    void showTooSmall();
    void measure();
    void dispatch(const TTermInput& input);
    void mouse(const TTermInput& input);
    void flush();

    TTermInfo info_;
    TColorDepth depth_;
    TTermDecoder decoder_;
    TCellGrid grid_;
    TTermScreen screen_;
    TForm* form_ = nullptr;
    bool closing_ = false;
    bool gone_ = false;  // the terminal hung up
    std::vector<std::string> errors_;
    bool errorShown_ = false;
    // Whether the terminal shows the message that it is too small, rather than the cells.
    bool tooSmallShown_ = false;
    TTextGrid size_;
    std::string out_;
    int wake_[2] = {-1, -1};
    std::chrono::steady_clock::time_point lastClick_{};
    std::pair<int, int> lastClickCell_{-1, -1};
};

int TTermHost::Run() {
    // A terminal that cannot show the screen is told so on standard error, and nothing is written to it.
    if (!info_.Refusal.empty()) {
        std::fprintf(stderr, "folianta: cannot show the reader in this terminal: %s\n",
                     info_.Refusal.c_str());
        return 1;
    }
    if (closing_) return 0;
    if (pipe(wake_) != 0) return 1;
    TTermModes modes;
    modes.Enter = ScreenOfItsOwn(info_) + info_.KeypadOn + "\x1b=" + info_.HideCursor + std::string(MouseOn) +
                  std::string(ClearScreen);
    modes.Leave = std::string(MouseOff) + std::string(PlainColors) + info_.ShowCursor + info_.KeypadOff +
                  "\x1b>" + (info_.LeaveScreen.empty() ? std::string(ClearScreen) : info_.LeaveScreen);
    if (!BeginTermSession(STDIN_FILENO, STDOUT_FILENO, modes, wake_[1])) {
        std::fprintf(stderr, "folianta: cannot use the terminal: standard input is no terminal\n");
        return 1;
    }
    int status = loop();
    EndTermSession();
    close(wake_[0]);
    close(wake_[1]);
    return status;
}

// The terminal's size, and the form's rows fitted to it.
void TTermHost::measure() {
    size_ = TerminalSize(STDOUT_FILENO);
    form_->FitToRows(size_.Rows);
}

int TTermHost::loop() {
    measure();
    // The screen shows: the form paints it whole, as a window's first expose has it.
    form_->Expose();
    std::string pending;
    bool waitingForRest = false;
    while (!closing_ && !gone_) {
        present();
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int ready = poll(fds, 2, waitingForRest ? EscapeWaitMs : -1);
        if (ready < 0 && errno != EINTR) return 1;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            (void)!read(wake_[0], drain, sizeof drain);
            // A new size, or the terminal back after a stop: everything is drawn again.
            measure();
            out_ += ClearScreen;
            screen_.Invalidate();
            tooSmallShown_ = false;
            errorShown_ = false;
        }
        bool timedOut = ready == 0;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) {
                gone_ = true;
                break;
            }
            if (n > 0) pending.append(buffer, static_cast<size_t>(n));
        }
        while (!pending.empty() && !closing_) {
            std::optional<TTermInput> input;
            std::size_t taken = decoder_.Decode(pending, timedOut, input);
            if (taken == 0) break;
            pending.erase(0, taken);
            if (input) dispatch(*input);
        }
        waitingForRest = !pending.empty();
    }
    flush();
    return gone_ ? 1 : 0;
}

void TTermHost::present() {
    if (!errors_.empty()) {
        showError();
    } else {
        if (size_.Columns < grid_.Columns() || size_.Rows < grid_.Rows()) {
            showTooSmall();
        } else {
            if (tooSmallShown_) {
                out_ += ClearScreen;
                screen_.Invalidate();
                tooSmallShown_ = false;
            }
            screen_.Update(grid_, out_);
        }
    }
    flush();
}

// The error box: the message over the screen until a key dismisses it; the reader then goes on.
void TTermHost::showError() {
    if (errorShown_) return;
    errorShown_ = true;
    tooSmallShown_ = false;  // the box covers it
    std::vector<std::string> lines = {Application.Title, "", Printable(errors_.front()), "",
                                      "Press a key to go on."};
    std::size_t width = 0;
    for (const std::string& line : lines) width = std::max(width, line.size());
    int columns = std::max(1, size_.Columns), left = std::max(0, (columns - static_cast<int>(width) - 4) / 2);
    int top = std::max(0, (std::max(1, size_.Rows) - static_cast<int>(lines.size()) - 2) / 2);
    const TColor text = DosPalette[15], back = DosPalette[4];
    out_ += PlainColors;
    AppendColors(out_, depth_, &text, &back);
    lines.insert(lines.begin(), "");
    lines.push_back("");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = "  " + lines[i] + std::string(width - lines[i].size(), ' ') + "  ";
        out_ += "\x1b[" + std::to_string(top + i + 1) + ';' + std::to_string(left + 1) + 'H';
        out_ += line.substr(0, static_cast<std::size_t>(columns - left));
    }
    out_ += PlainColors;
    screen_.Invalidate();
}

// Until the terminal is resized, the message stands alone on it.
void TTermHost::showTooSmall() {
    if (tooSmallShown_) return;
    tooSmallShown_ = true;
    out_ += ClearScreen;
    for (const TPlacedLine& line : TooSmallMessage(size_, form_->SmallestTextGrid()))
        out_ +=
            "\x1b[" + std::to_string(line.Row + 1) + ';' + std::to_string(line.Column + 1) + 'H' + line.Text;
    screen_.Invalidate();
}

void TTermHost::dispatch(const TTermInput& input) {
    if (!errors_.empty()) {
        // Any key or button dismisses the error box; nothing else reaches the form meanwhile.
        if (input.Kind == TTermInput::TKind::Key || input.Kind == TTermInput::TKind::MousePress) {
            errors_.erase(errors_.begin());
            errorShown_ = false;
            out_ += ClearScreen;
            screen_.Invalidate();
        }
        return;
    }
    // Under the message of a terminal too small the screen is out of sight: no key or click changes it
    // unseen, and only the way out the message names goes through.
    bool quits = input.Kind == TTermInput::TKind::Key && input.Key == 'X' && input.Shift == ssAlt;
    if (tooSmallShown_ && !quits) return;
    if (input.Kind == TTermInput::TKind::Key)
        form_->KeyDown(input.Key, input.Shift);
    else
        mouse(input);
}

// A cell's middle pixel stands for the cell: the grid cell the form finds under it is that cell.
void TTermHost::mouse(const TTermInput& input) {
    int cellWidth = form_->Canvas->TextWidth("0"), cellHeight = form_->Canvas->TextHeight("0");
    int x = ColumnX(input.Column, cellWidth) + cellWidth / 2,
        y = RowY(input.Row, cellHeight) + cellHeight / 2;
    switch (input.Kind) {
        case TTermInput::TKind::WheelUp:
            form_->MouseWheel(120);
            return;
        case TTermInput::TKind::WheelDown:
            form_->MouseWheel(-120);
            return;
        case TTermInput::TKind::MousePress: {
            form_->MouseMove(input.Shift, x, y);
            if (input.Button == TMouseButton::mbLeft) {
                // Clicks pair up as on the desktop: the second of each pair is the double-click.
                auto now = std::chrono::steady_clock::now();
                std::pair<int, int> cell{input.Column, input.Row};
                bool second = cell == lastClickCell_ && now - lastClick_ <= DoubleClickTime;
                lastClickCell_ = second ? std::pair{-1, -1} : cell;
                lastClick_ = now;
                if (second) form_->DblClick();
            }
            form_->MouseDown(input.Button, input.Shift, x, y);
            return;
        }
        case TTermInput::TKind::MouseRelease:
            form_->MouseUp(input.Button, input.Shift, x, y);
            return;
        case TTermInput::TKind::Key:
            return;
    }
}

void TTermHost::flush() {
    if (!WriteAll(STDOUT_FILENO, out_)) gone_ = true;
    out_.clear();
}

bool StandardStreamsAreTerminal() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

std::unique_ptr<TWindowSystem> MakeTermWindowSystem() {
    return std::make_unique<TTermHost>();
}
