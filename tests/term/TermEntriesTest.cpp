// The reader on a pty under the terminfo entry of each kind of terminal: one that cannot show the screen
// is told so on standard error and left untouched; one that can is left showing what the shell had on it,
// on the alternate screen's terminals exactly, elsewhere with the shell's lines scrolled into the
// scrollback. A terminal emulator (libvterm) takes the bytes the reader writes, after the shell's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../Files.h"
#include "../Missing.h"

namespace {

constexpr int Columns = 80;
constexpr int Rows = 30;
constexpr auto Patience = std::chrono::seconds(20);

// What the reader wrote to the terminal, on standard error, and how it ended.
struct TRun {
    std::string Written;
    std::string Errors;
    std::optional<int> ExitCode;  // none: it did not end in time, or ended by a signal
};

class TReaderOnPty {
public:
    // term: TERM's value, none to leave it unset; terminfo: a TERMINFO directory, or empty.
    TReaderOnPty(const TTempDir& dir, std::optional<std::string> term, const std::string& terminfo) {
        winsize size{};
        size.ws_col = Columns;
        size.ws_row = Rows;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
        int errors[2];
        if (::pipe(errors) != 0) throw std::runtime_error("pipe");
        ::tcgetattr(slave_, &found_);
        std::string document = dir / "text.dta";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            ::dup2(slave_, STDIN_FILENO);
            ::dup2(slave_, STDOUT_FILENO);
            ::dup2(errors[1], STDERR_FILENO);
            for (const char* name :
                 {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "COLORTERM", "TERMINFO"})
                ::unsetenv(name);
            term ? ::setenv("TERM", term->c_str(), 1) : ::unsetenv("TERM");
            if (!terminfo.empty()) ::setenv("TERMINFO", terminfo.c_str(), 1);
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGHUP, SIG_DFL);
            ::execl(FOLIANTA_READER, "folianta", "--terminal", document.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(errors[1]);
        errors_ = errors[0];
    }
    ~TReaderOnPty() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
        ::close(slave_);
        ::close(errors_);
    }

    // Reads what the reader writes until it has written text, or until it ends.
    bool WaitForText(std::string_view text) {
        auto deadline = std::chrono::steady_clock::now() + Patience;
        while (run_.Written.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !readFor(std::chrono::milliseconds(100)))
                return false;
        }
        return true;
    }
    void Type(std::string_view keys) { (void)!::write(master_, keys.data(), keys.size()); }
    // Reads until the reader has ended, then what is left.
    TRun Finish() {
        auto deadline = std::chrono::steady_clock::now() + Patience;
        while (!ended_ && std::chrono::steady_clock::now() < deadline) {
            readFor(std::chrono::milliseconds(50));
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                if (WIFEXITED(status)) run_.ExitCode = WEXITSTATUS(status);
            }
        }
        while (readFor(std::chrono::milliseconds(0))) {
        }
        char buffer[1024];
        for (ssize_t n; (n = ::read(errors_, buffer, sizeof buffer)) > 0;)
            run_.Errors.append(buffer, static_cast<std::size_t>(n));
        return run_;
    }
    // Whether the terminal's settings are what they were before the reader started.
    bool SettingsAsFound() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now.c_iflag == found_.c_iflag && now.c_oflag == found_.c_oflag &&
               now.c_cflag == found_.c_cflag && now.c_lflag == found_.c_lflag &&
               std::memcmp(now.c_cc, found_.c_cc, sizeof now.c_cc) == 0;
    }

private:
    // False when nothing came within the time.
    bool readFor(std::chrono::milliseconds wait) {
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0 || !(ready.revents & POLLIN)) return false;
        char buffer[4096];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        run_.Written.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1, slave_ = -1, errors_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    termios found_{};
    TRun run_;
};

void CopyDemo(const TTempDir& dir) {
    WriteFile(dir / "text.dta", ReadFile(FOLIANTA_DEMO_DTA));
}

// Compiles a terminfo entry into a directory of its own; false without tic.
bool CompileEntry(const TTempDir& dir, std::string_view source) {
    std::string file = dir / "entry.src", out = dir / "terminfo";
    WriteFile(file, source);
    std::string command = "tic -o '" + out + "' '" + file + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

TEST(TermEntries, ATerminalThatCannotShowTheScreenIsToldSoAndLeftUntouched) {
    TTempDir dir;
    CopyDemo(dir);
    // A terminal that only prints lines, and one that places its cursor in a way of its own.
    if (!CompileEntry(dir,
                      "nocup|a terminal without cursor addressing,\n\tam, cols#80, lines#24,\n\tbel=^G, "
                      "cr=\\r, cud1=\\n, ind=\\n, clear=\\E[H\\E[2J,\n"))
        FOLIANTA_MISSING("tic (Debian package ncurses-bin)");
    const struct {
        std::optional<std::string> Term;
        std::string_view Why;
    } cases[] = {
        {"dumb", "TERM=dumb cannot move its cursor"},
        {"nocup", "TERM=nocup cannot move its cursor"},
        {"vt52", "TERM=vt52 moves its cursor otherwise than ANSI terminals do"},
        {"no-such-terminal", "TERM=no-such-terminal names no terminal"},
        {std::nullopt, "TERM is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Term.value_or("(TERM not set)"));
        TReaderOnPty reader(dir, c.Term, dir / "terminfo");
        TRun run = reader.Finish();
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Errors.find("folianta: cannot show the reader in this terminal: " + std::string(c.Why)),
                  0u)
            << run.Errors;
        EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
        EXPECT_EQ(run.Written, "") << "not a byte to the terminal";
        EXPECT_TRUE(reader.SettingsAsFound());
    }
}

// A terminal emulator that the shell has written a few lines to, with the lines it scrolls away.
class TEmulator {
public:
    TEmulator() : vt_(vterm_new(Rows, Columns), vterm_free) {
        vterm_set_utf8(vt_.get(), 1);
        screen_ = vterm_obtain_screen(vt_.get());
        vterm_screen_enable_altscreen(screen_, 1);
        callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
            auto& emulator = *static_cast<TEmulator*>(self);
            if (prop == VTERM_PROP_ALTSCREEN) emulator.AlternateScreen = value->boolean;
            if (prop == VTERM_PROP_CURSORVISIBLE) emulator.CursorVisible = value->boolean;
            if (prop == VTERM_PROP_MOUSE) emulator.Mouse = value->number;
            return 1;
        };
        callbacks_.sb_pushline = [](int columns, const VTermScreenCell* cells, void* self) {
            static_cast<TEmulator*>(self)->Scrollback.push_back(TextOf(cells, columns));
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    void Feed(std::string_view bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
    std::string Row(int row) const {
        std::vector<VTermScreenCell> cells(Columns);
        for (int column = 0; column < Columns; ++column)
            vterm_screen_get_cell(screen_, VTermPos{row, column}, &cells[column]);
        return TextOf(cells.data(), Columns);
    }
    VTermPos Cursor() const {
        VTermPos at{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &at);
        return at;
    }
    // Whether what is written next shows in the terminal's own colours.
    bool PlainPen() {
        Feed("#");
        VTermPos at = Cursor();
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{at.row, at.col - 1}, &cell);
        Feed("\b \b");
        return VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) &&
               !cell.attrs.reverse;
    }

    bool AlternateScreen = false;
    bool CursorVisible = true;
    int Mouse = VTERM_PROP_MOUSE_NONE;
    std::vector<std::string> Scrollback;

private:
    // A row's characters (ASCII is all the tests look at), without its trailing blanks.
    static std::string TextOf(const VTermScreenCell* cells, int columns) {
        std::string text;
        for (int column = 0; column < columns; ++column) {
            uint32_t c = cells[column].chars[0];
            text += c == 0 ? ' ' : c < 0x80 ? static_cast<char>(c) : '?';
        }
        return text.erase(text.find_last_not_of(' ') + 1);
    }

    std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
};

constexpr std::string_view ShellLines[] = {"$ ls", "notes.txt  text.dta", "$ folianta"};

TEST(TermEntries, EveryTerminalIsLeftAsTheShellHadIt) {
    TTempDir dir;
    CopyDemo(dir);
    // Each ended with Alt+X in a form of its own: xterm's in a UTF-8 locale ("ø"), xterm's
    // modifyOtherKeys, the Linux console's, and the eighth bit of an 8-bit locale.
    const std::pair<std::string, std::string_view> terminals[] = {{"xterm-256color", "\xc3\xb8"},
                                                                  {"tmux-256color", "\x1b[27;3;120~"},
                                                                  {"linux", "\x1bx"},
                                                                  {"vt100", "\xf8"}};
    for (const auto& [term, altX] : terminals) {
        SCOPED_TRACE(term);
        TEmulator terminal;
        for (std::string_view line : ShellLines) {
            terminal.Feed(line);
            terminal.Feed("\r\n");
        }
        TReaderOnPty reader(dir, term, "");
        ASSERT_TRUE(reader.WaitForText("Tamrisk")) << "the reader's first screen";
        reader.Type(altX);
        TRun run = reader.Finish();
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        EXPECT_TRUE(reader.SettingsAsFound());
        terminal.Feed(run.Written);

        EXPECT_FALSE(terminal.AlternateScreen);
        EXPECT_TRUE(terminal.CursorVisible);
        EXPECT_EQ(terminal.Mouse, VTERM_PROP_MOUSE_NONE);
        EXPECT_TRUE(terminal.PlainPen());
        bool alternate = run.Written.find("\x1b[?1049h") != std::string::npos;
        EXPECT_EQ(alternate, term != "linux" && term != "vt100") << "the alternate screen where there is one";
        if (alternate) {
            // The shell's screen back as it was, the cursor below its lines.
            for (int row = 0; row < Rows; ++row)
                EXPECT_EQ(terminal.Row(row), row < 3 ? ShellLines[row] : "") << "row " << row;
            EXPECT_EQ(terminal.Cursor().row, 3);
            EXPECT_EQ(terminal.Cursor().col, 0);
            EXPECT_EQ(terminal.Scrollback.size(), 0u);
        } else {
            // The shell's lines above in the scrollback, in their order, and none of the reader's; the
            // screen blank, the cursor at its top.
            ASSERT_GE(terminal.Scrollback.size(), 3u);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(terminal.Scrollback[i], ShellLines[i]);
            for (const std::string& line : terminal.Scrollback) EXPECT_EQ(line.find("Tamrisk"), line.npos);
            for (int row = 0; row < Rows; ++row) EXPECT_EQ(terminal.Row(row), "") << "row " << row;
            EXPECT_EQ(terminal.Cursor().row, 0);
            EXPECT_EQ(terminal.Cursor().col, 0);
        }
    }
}

}  // namespace
