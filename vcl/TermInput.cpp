#include "vcl/TermInput.h"

#include <array>
#include <charconv>

#include "vcl/KeyRules.h"

namespace {

// A CSI or SS3 sequence longer than this is no key: it is dropped, so that no input grows without end.
constexpr std::size_t MaxSequence = 32;

TTermInput Key(WORD vk, TShiftState shift = 0) {
    return {TTermInput::TKind::Key, vk, shift};
}

// The modifier parameter of xterm's sequences: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta as Alt).
TShiftState ModifiersOf(int parameter) {
    int bits = parameter > 1 ? parameter - 1 : 0;
    TShiftState shift = 0;
    if (bits & 1) shift |= ssShift;
    if (bits & (2 | 8)) shift |= ssAlt;
    if (bits & 4) shift |= ssCtrl;
    return shift;
}

// The main keyboard's printable characters under a US layout: the key that types them, with Shift for
// the upper ones.
std::optional<TTermInput> PrintableKey(unsigned char c) {
    if (c >= 'a' && c <= 'z') return Key(static_cast<WORD>(c - 'a' + 'A'));
    if (c >= 'A' && c <= 'Z') return Key(c, ssShift);
    if (c >= '0' && c <= '9') return Key(c);
    if (c == ' ') return Key(VK_SPACE);
    constexpr std::string_view lower = "=-;,./`[\\]'", upper = "+_:<>?~{|}\"";
    constexpr WORD keys[] = {VK_OEM_PLUS, VK_OEM_MINUS, VK_OEM_1, VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2,
                             VK_OEM_3,    VK_OEM_4,     VK_OEM_5, VK_OEM_6,     VK_OEM_7};
    if (auto at = lower.find(static_cast<char>(c)); at != lower.npos) return Key(keys[at]);
    if (auto at = upper.find(static_cast<char>(c)); at != upper.npos) return Key(keys[at], ssShift);
    constexpr std::string_view shiftedDigits = ")!@#$%^&*(";
    if (auto at = shiftedDigits.find(static_cast<char>(c)); at != shiftedDigits.npos)
        return Key(static_cast<WORD>('0' + at), ssShift);
    return std::nullopt;
}

// Control bytes: Backspace is DEL (or ^H, which Ctrl+Backspace sends), Enter is CR; the others are Ctrl
// with a letter.
std::optional<TTermInput> ControlKey(unsigned char c) {
    switch (c) {
        case 0x7f:
            return Key(VK_BACK);
        case 0x08:
            return Key(VK_BACK, ssCtrl);
        case '\r':
            return Key(VK_RETURN);
        case '\n':
            return Key(VK_RETURN, ssCtrl);
        case '\t':
            return Key(VK_TAB);
        case 0:
            return Key(VK_SPACE, ssCtrl);
        default:
            if (c >= 1 && c <= 26) return Key(static_cast<WORD>('A' + c - 1), ssCtrl);
            return Key(0, ssCtrl);
    }
}

// A key that sends one byte below 0x80.
std::optional<TTermInput> SevenBitKey(unsigned char c) {
    if (c == 0x1b) return Key(VK_ESCAPE);
    if (c < 0x20 || c == 0x7f) return ControlKey(c);
    return PrintableKey(c);
}

std::optional<TTermInput> WithAlt(std::optional<TTermInput> key) {
    if (key) key->Shift |= ssAlt;
    return key;
}

// Alt as the eighth bit. xterm (eightBitInput, its default) and the Linux console with its meta key
// set to "metabit" send Alt with a key as the key's byte plus 0x80; in a UTF-8 locale xterm sends that
// byte as the character of that number, so Alt+X is "ø" (c3 b8). Such a byte that begins no UTF-8
// character, and every character from U+0080 to U+00FF, is Alt with the key of its low seven bits:
// Alt with the letters a to z is 0xE1 to 0xFA, or "á" to "ú". The letters of Latin-1 that some
// keyboards type with a key of their own ("á", "é", "ö" in Hungarian, "ø" in Danish and Norwegian) read
// as Alt keys too: the reader has no text entry, so they mean nothing else here, and only "ø" (Alt+X)
// has an action.
std::optional<TTermInput> EighthBitKey(unsigned char c) {
    return WithAlt(SevenBitKey(c & 0x7f));
}

// The length of the UTF-8 character a byte begins; 0 for a byte that begins none.
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

bool Utf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The parameters of a CSI sequence: numbers separated by ";", missing ones 0.
struct TParameters {
    std::array<int, 4> Values{};
    int Count = 0;
    int operator[](int i) const { return i < Count ? Values[i] : 0; }
};

TParameters ParametersOf(std::string_view text) {
    TParameters p;
    while (p.Count < static_cast<int>(p.Values.size())) {
        std::from_chars(text.data(), text.data() + text.size(), p.Values[p.Count++]);
        auto semicolon = text.find(';');
        if (semicolon == text.npos) break;
        text.remove_prefix(semicolon + 1);
    }
    return p;
}

// "CSI n ~" keys of xterm, tmux, rxvt and the Linux console.
TTermInput TildeKey(int n, TKeyDialect dialect) {
    switch (n) {
        case 1:
        case 7:
            return Key(VK_HOME);
        case 2:
            return Key(VK_INSERT);
        case 3:
            return Key(VK_DELETE);
        case 4:
        case 8:
            return Key(VK_END);
        case 5:
            return Key(VK_PRIOR);
        case 6:
            return Key(VK_NEXT);
        default:
            break;
    }
    // The Menu key: xterm and rxvt send the code of the VT220's Do key (rxvt sends it for Shift+F6 too).
    // The Linux console's keymap gives the Menu key nothing to send, and 29 there is Shift+F6.
    if (n == 29 && dialect != TKeyDialect::LinuxConsole) return Key(VK_APPS);
    // F1 to F12 and on, with the gaps of the VT220 numbering (16 and 22 are none). rxvt and the Linux
    // console send Shift with F1 to F10 as F11 to F20; Shift with F1 and F2 cannot be told from F11 and
    // F12, so the codes past F12 are Shift with F3 to F10.
    constexpr int functionKeys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                    23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < static_cast<int>(std::size(functionKeys)); ++i) {
        if (functionKeys[i] != n) continue;
        int number = i + 1;
        if (number > 12 && dialect != TKeyDialect::Xterm) return Key(FunctionKey(number - 10), ssShift);
        return Key(FunctionKey(number));
    }
    return Key(0);
}

// The final byte shared by CSI and SS3 sequences: cursor keys, Home, End, the keypad's 5 with Num
// Lock off, and F1 to F4.
WORD CursorKey(char final) {
    switch (final) {
        case 'A':
            return VK_UP;
        case 'B':
            return VK_DOWN;
        case 'C':
            return VK_RIGHT;
        case 'D':
            return VK_LEFT;
        case 'H':
            return VK_HOME;
        case 'F':
            return VK_END;
        case 'E':
            return VirtualKeyUnderNumLock(KeypadDigit(5), false);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return FunctionKey(final - 'P' + 1);
        default:
            return 0;
    }
}

// The keypad in application mode: ESC O and a letter. The Linux console sends "l" for +; xterm gives
// "l" to a comma key a PC keypad does not have, so "l" is + for both.
WORD KeypadKey(char final) {
    switch (final) {
        case 'k':
        case 'l':
            return VK_ADD;
        case 'm':
            return VK_SUBTRACT;
        case 'j':
            return VK_MULTIPLY;
        case 'o':
            return VK_DIVIDE;
        case 'M':
            return VK_RETURN;
        case 'n':
            return KeypadDecimal.Vk;
        default:
            if (final >= 'p' && final <= 'y') return KeypadDigit(final - 'p').Vk;
            return 0;
    }
}

// A key of the kitty keyboard protocol ("CSI code ; modifiers u"), as tmux and others send it.
WORD UnicodeKey(int code) {
    switch (code) {
        case 57413:
            return VK_ADD;
        case 57412:
            return VK_SUBTRACT;
        case 57363:
            return VK_APPS;
        case 13:
            return VK_RETURN;
        case 27:
            return VK_ESCAPE;
        case 127:
            return VK_BACK;
        case 9:
            return VK_TAB;
        default:
            if (code > 0 && code < 128) {
                if (auto key = PrintableKey(static_cast<unsigned char>(code))) return key->Key;
            }
            return 0;
    }
}

// rxvt's arrows with Shift (CSI a to d) and with Ctrl (SS3 a to d).
WORD RxvtArrow(char final) {
    return final >= 'a' && final <= 'd' ? CursorKey(static_cast<char>(final - 'a' + 'A')) : 0;
}

std::optional<TTermInput> CsiKey(const TParameters& p, char final, TKeyDialect dialect) {
    TShiftState shift = ModifiersOf(p[1]);
    switch (final) {
        case '~':
            if (p[0] == 27) return Key(UnicodeKey(p[2]), shift);  // xterm's modifyOtherKeys
            break;
        // rxvt's function keys with Shift, Ctrl, or both, in place of the "~".
        case '$':
            shift = ssShift;
            break;
        case '^':
            shift = ssCtrl;
            break;
        case '@':
            shift = ssCtrl | ssShift;
            break;
        case 'u':
            return Key(UnicodeKey(p[0]), shift);
        case 'Z':
            return Key(VK_TAB, ssShift);
        default:
            if (WORD vk = CursorKey(final)) return Key(vk, shift);
            if (WORD vk = RxvtArrow(final)) return Key(vk, ssShift);
            return std::nullopt;
    }
    TTermInput key = TildeKey(p[0], dialect);
    key.Shift |= shift;
    return key;
}

// SGR mouse report: button code with modifier bits, column and row from 1; M press, m release.
std::optional<TTermInput> MouseReport(const TParameters& p, char final) {
    int code = p[0];
    if (p[1] < 1 || p[2] < 1) return std::nullopt;  // cells count from 1
    TTermInput input;
    input.Column = p[1] - 1;
    input.Row = p[2] - 1;
    if (code & 4) input.Shift |= ssShift;
    if (code & 8) input.Shift |= ssAlt;
    if (code & 16) input.Shift |= ssCtrl;
    if (code & 32) return std::nullopt;  // a move: dragging has no meaning here
    if (code & 64) {
        if (final != 'M' || (code & 3) > 1) return std::nullopt;
        input.Kind = (code & 3) == 0 ? TTermInput::TKind::WheelUp : TTermInput::TKind::WheelDown;
        return input;
    }
    constexpr TMouseButton buttons[] = {TMouseButton::mbLeft, TMouseButton::mbMiddle, TMouseButton::mbRight};
    if ((code & 3) == 3) return std::nullopt;
    input.Button = buttons[code & 3];
    input.Kind = final == 'M' ? TTermInput::TKind::MousePress : TTermInput::TKind::MouseRelease;
    return input;
}

}  // namespace

TKeyDialect KeyDialectOf(std::string_view f1) {
    if (f1 == "\x1b[[A") return TKeyDialect::LinuxConsole;
    if (f1 == "\x1b[11~") return TKeyDialect::Rxvt;
    return TKeyDialect::Xterm;
}

std::size_t TTermDecoder::Decode(std::string_view bytes, bool complete,
                                 std::optional<TTermInput>& input) const {
    input.reset();
    if (bytes.empty()) return 0;
    auto c = static_cast<unsigned char>(bytes[0]);
    if (c == 0x1b) return escape(bytes, complete, input);
    if (c < 0x80) {
        input = SevenBitKey(c);
        return 1;
    }
    std::size_t length = Utf8Length(c), have = 1;
    while (have < length && have < bytes.size() && Utf8Continuation(bytes[have])) ++have;
    if (have < length && have == bytes.size() && !complete) return 0;  // the rest of a character may follow
    if (have < length || length == 0) {
        input = EighthBitKey(c);
        return 1;
    }
    // U+0080 to U+00FF: an Alt key's byte as xterm sends it in UTF-8.
    if (c <= 0xc3) {
        input = EighthBitKey(static_cast<unsigned char>((c & 0x1f) << 6 | (bytes[1] & 0x3f)));
        return 2;
    }
    // A character of another script: a key, but none of the table's.
    input = Key(0);
    return length;
}

std::size_t TTermDecoder::escape(std::string_view bytes, bool complete,
                                 std::optional<TTermInput>& input) const {
    if (bytes.size() < 2) {
        if (!complete) return 0;
        input = Key(VK_ESCAPE);
        return 1;
    }
    char kind = bytes[1];
    if (kind == '[' || kind == 'O') {
        // Parameters and intermediates up to the final byte.
        std::size_t end = 2;
        if (kind == '[' && end < bytes.size() && bytes[end] == '[') {
            // The Linux console's F1 to F5: ESC [ [ A to E.
            if (bytes.size() < 4) return complete ? bytes.size() : 0;
            char final = bytes[3];
            if (final >= 'A' && final <= 'E') input = Key(FunctionKey(final - 'A' + 1));
            return 4;
        }
        // rxvt ends a sequence with "$" for Shift, a byte that elsewhere goes between parameters and final.
        while (end < bytes.size() && end < MaxSequence && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
               static_cast<unsigned char>(bytes[end]) < 0x40 && bytes[end] != '$')
            ++end;
        if (end >= MaxSequence) return end;
        if (end == bytes.size()) return complete ? end : 0;
        char final = bytes[end];
        std::string_view body = bytes.substr(2, end - 2);
        if (kind == 'O') {
            TShiftState shift = body.empty() ? 0 : ModifiersOf(ParametersOf(body)[0]);
            if (dialect_ != TKeyDialect::Xterm && final >= 'P' && final <= 'S') {
                constexpr WORD keypad[] = {VK_NUMLOCK, VK_DIVIDE, VK_MULTIPLY, VK_SUBTRACT};
                input = Key(keypad[final - 'P'], shift);
            } else if (WORD vk = CursorKey(final)) {
                input = Key(vk, shift);
            } else if (WORD kp = KeypadKey(final)) {
                input = Key(kp, shift);
            } else if (WORD arrow = RxvtArrow(final)) {
                input = Key(arrow, ssCtrl);
            }
        } else if (!body.empty() && body[0] == '<') {
            if (final == 'M' || final == 'm') input = MouseReport(ParametersOf(body.substr(1)), final);
        } else {
            input = CsiKey(ParametersOf(body), final, dialect_);
        }
        return end + 1;
    }
    if (kind == 0x1b) {
        // ESC ESC: the first is the Esc key; the second starts whatever follows.
        input = Key(VK_ESCAPE);
        return 1;
    }
    // ESC and a key: that key with Alt.
    std::optional<TTermInput> key;
    std::size_t taken = Decode(bytes.substr(1), complete, key);
    if (taken == 0) return 0;
    if (key) {
        key->Shift |= ssAlt;
        input = key;
    }
    return taken + 1;
}
