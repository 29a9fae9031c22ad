// The terminal backend of the windowing layer: the main form's drawing shown as character cells in the
// terminal the program runs in, and the terminal's keys, mouse and size changes turned into the form's
// entry points. The screen stands at the terminal's top-left corner; the window's place and dragging
// have no meaning here, and the font size keys change nothing the terminal shows (its own zoom does).
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

struct TSize {
    int Columns = 0;
    int Rows = 0;
};

TSize TerminalSize(int fd) {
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

}  // namespace

class TTermHost : public TWindowSystem {
public:
    TTermHost()
        : info_(ReadTermInfo(STDOUT_FILENO)),
          depth_(ColorDepthAnnounced(std::getenv("COLORTERM"))),
          screen_(depth_) {
        // The Linux console sends ESC O P to ESC O S from the keypad; its F1 is ESC [ [ A.
        decoder_ = TTermDecoder(info_.F1 != "\x1bOP");
    }

    void Attach(TForm& form) override {
        form_ = &form;
        form.Canvas->Observe(&grid_);
        grid_.FitTo(*form.Canvas);
    }
    int Run() override;

    void BoundsChanged(int, int, int, int) override {
        if (form_) grid_.FitTo(*form_->Canvas);
    }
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
    void showTooSmall(TSize size);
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
    // The size the too-small message on the terminal asks for; none while the cells show.
    std::optional<TSize> tooSmallShown_;
    TSize size_;
    std::string out_;
    int wake_[2] = {-1, -1};
    std::chrono::steady_clock::time_point lastClick_{};
    std::pair<int, int> lastClickCell_{-1, -1};
};

int TTermHost::Run() {
    if (closing_) return 0;
    if (pipe(wake_) != 0) return 1;
    TTermModes modes;
    modes.Enter = info_.EnterScreen + info_.KeypadOn + "\x1b=" + info_.HideCursor + std::string(MouseOn) +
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

int TTermHost::loop() {
    size_ = TerminalSize(STDOUT_FILENO);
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
            size_ = TerminalSize(STDOUT_FILENO);
            out_ += ClearScreen;
            screen_.Invalidate();
            tooSmallShown_.reset();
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
        TSize needed{grid_.Columns(), grid_.Rows()};
        if (size_.Columns < needed.Columns || size_.Rows < needed.Rows) {
            showTooSmall(needed);
        } else {
            if (tooSmallShown_) {
                out_ += ClearScreen;
                screen_.Invalidate();
                tooSmallShown_.reset();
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

void TTermHost::showTooSmall(TSize needed) {
    if (tooSmallShown_ && tooSmallShown_->Columns == needed.Columns && tooSmallShown_->Rows == needed.Rows)
        return;
    tooSmallShown_ = needed;
    out_ += ClearScreen;
    std::string lines[] = {
        "The terminal is too small for the screen of " + std::to_string(needed.Columns) + " columns and " +
            std::to_string(needed.Rows) + " rows: it has " + std::to_string(size_.Columns) + " columns and " +
            std::to_string(size_.Rows) + " rows.",
        "Make it larger, or take rows away with Ctrl and keypad -; Alt+X ends the reader."};
    int row = 1;
    for (const std::string& line : lines) {
        // Long lines wrap in the terminal; a row of its own starts each.
        out_ += "\x1b[" + std::to_string(row) + ";1H" + line;
        row += 1 + static_cast<int>(line.size()) / std::max(1, size_.Columns);
    }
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
