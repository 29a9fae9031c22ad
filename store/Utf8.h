// Code page 852 text leaving as UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "store/CodePage852.h"

// A character in UTF-8, padded to four bytes for a fixed-size copy.
struct TUtf8Char {
    char Bytes[4];
    std::size_t Size;
};

// The one encoding of a code point as UTF-8.
constexpr TUtf8Char EncodeUtf8(char32_t c) {
    auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (c < 0x80) return {{byte(c)}, 1};
    if (c < 0x800) return {{byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F))}, 2};
    if (c < 0x10000)
        return {{byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))}, 3};
    return {{byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F)), byte(0x80 | ((c >> 6) & 0x3F)),
             byte(0x80 | (c & 0x3F))},
            4};
}

inline void AppendUtf8(std::string& out, char32_t c) {
    TUtf8Char utf8 = EncodeUtf8(c);
    out.append(utf8.Bytes, utf8.Size);
}

// Each byte of code page 852 in UTF-8 as the screen shows it.
inline constexpr std::array<TUtf8Char, 256> ShownUtf8Chars = [] {
    std::array<TUtf8Char, 256> table{};
    for (int byte = 0; byte < 256; ++byte) table[byte] = EncodeUtf8(kCodePage852[byte]);
    return table;
}();

// The characters as the screen shows them: every byte its glyph, the control bytes their DOS symbols.
inline std::string ShownUtf8(std::string_view cp852) {
    std::string out;
    out.reserve(cp852.size());
    for (unsigned char byte : cp852) out.append(ShownUtf8Chars[byte].Bytes, ShownUtf8Chars[byte].Size);
    return out;
}

// A character as every message names it: its number, then, where it can be shown, the character in single
// quotes ("U+00E9 'é'"). A character that shows nothing or would disturb the message's line (a control,
// format or line-separating character) is named by its number alone.
inline std::string CharacterName(char32_t character, bool shown) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::string name = code;
    if (shown) {
        name += " '";
        AppendUtf8(name, character);
        name += '\'';
    }
    return name;
}

// A byte of a document as a message names it: the character the screen shows; a control byte has no
// character to show, only its number, and 0xF0, the soft hyphen, shows nothing outside the screen.
inline std::string ShownCharacterName(unsigned char byte) {
    if (byte < 32 || byte == 127) return "the control character " + CharacterName(byte, false);
    return CharacterName(kCodePage852[byte], kCodePage852[byte] != 0xAD);
}
