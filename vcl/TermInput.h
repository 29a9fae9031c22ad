// The bytes a terminal sends for keys and the mouse, read as the virtual keys and shift states the
// form's handlers expect: the sequences of xterm, tmux, rxvt and the Linux console, Alt sent as a prefix
// or as the eighth bit, the keypad in application mode, and the mouse in SGR mode.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "vcl/Forms.h"

struct TTermInput {
    enum class TKind { Key, MousePress, MouseRelease, WheelUp, WheelDown };
    TKind Kind = TKind::Key;
    WORD Key = 0;  // 0: a key without a virtual key (a character of another script)
    TShiftState Shift = 0;
    TMouseButton Button = TMouseButton::mbLeft;
    int Column = 0;  // the mouse's cell, from 0
    int Row = 0;
    friend bool operator==(const TTermInput&, const TTermInput&) = default;
};

// The families of terminals whose function and keypad keys send different things.
enum class TKeyDialect {
    Xterm,  // xterm and the terminals that follow it: tmux, screen, GNOME Terminal, Konsole, kitty
    // rxvt: ESC O P to ESC O S are the keypad's top row (Num Lock, /, *, -), and Shift with F3 to F10
    // sends the codes of F13 to F20
    Rxvt,
    LinuxConsole,  // as rxvt, and its Menu key sends nothing
};

// The dialect of a terminal by what its terminfo entry says F1 sends.
TKeyDialect KeyDialectOf(std::string_view f1);

class TTermDecoder {
public:
    explicit TTermDecoder(TKeyDialect dialect = TKeyDialect::Xterm) : dialect_(dialect) {}

    // Reads one input from the front of bytes and returns how many bytes it took, with input empty when
    // they mean nothing to the reader. Returns 0 when the bytes are the start of a longer sequence and
    // more may follow; once none follow (complete), a lone ESC is the Esc key and a cut sequence is
    // dropped.
    std::size_t Decode(std::string_view bytes, bool complete, std::optional<TTermInput>& input) const;

private:
    std::size_t escape(std::string_view bytes, bool complete, std::optional<TTermInput>& input) const;

    TKeyDialect dialect_;
};
