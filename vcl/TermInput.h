// The bytes a terminal sends for keys and the mouse, read as the virtual keys and shift states the
// form's handlers expect: the sequences of xterm, tmux and the Linux console, the keypad in application
// mode, and the mouse in SGR mode.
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

class TTermDecoder {
public:
    // consoleKeypad: ESC O P to ESC O S are the keypad's Num Lock, /, * and - keys, as on the Linux
    // console, rather than F1 to F4.
    explicit TTermDecoder(bool consoleKeypad = false) : consoleKeypad_(consoleKeypad) {}

    // Reads one input from the front of bytes and returns how many bytes it took, with input empty when
    // they mean nothing to the reader. Returns 0 when the bytes are the start of a longer sequence and
    // more may follow; once none follow (complete), a lone ESC is the Esc key and a cut sequence is
    // dropped.
    std::size_t Decode(std::string_view bytes, bool complete, std::optional<TTermInput>& input) const;

private:
    std::size_t escape(std::string_view bytes, bool complete, std::optional<TTermInput>& input) const;

    bool consoleKeypad_;
};
