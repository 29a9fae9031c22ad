// Code page 852 text leaving as UTF-8.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "store/CodePage852.h"

inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Each byte of code page 852 in UTF-8 as the screen shows it, padded to four bytes for a fixed-size copy.
struct TUtf8Char {
    char Bytes[4];
    std::size_t Size;
};

static_assert(std::all_of(kCodePage852.begin(), kCodePage852.end(), [](char32_t c) { return c < 0x10000; }),
              "every glyph of the screen takes at most three bytes of UTF-8");

inline constexpr std::array<TUtf8Char, 256> ShownUtf8Chars = [] {
    std::array<TUtf8Char, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        char32_t c = kCodePage852[byte];
        TUtf8Char& utf8 = table[byte];
        if (c < 0x80) {
            utf8 = {{static_cast<char>(c)}, 1};
        } else if (c < 0x800) {
            utf8 = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))}, 2};
        } else {
            utf8 = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))},
                    3};
        }
    }
    return table;
}();

// The characters as the screen shows them: every byte its glyph, the control bytes their DOS symbols.
inline std::string ShownUtf8(std::string_view cp852) {
    std::string out;
    out.reserve(cp852.size());
    for (unsigned char byte : cp852) out.append(ShownUtf8Chars[byte].Bytes, ShownUtf8Chars[byte].Size);
    return out;
}

// A byte of a document as a message names it: the character the screen shows, in quotes, with its number;
// a control byte has no character to show, only its number.
inline std::string ShownCharacterName(unsigned char byte) {
    bool control = byte < 32 || byte == 127;
    char code[8];
    std::snprintf(code, sizeof code, "U+%04X", control ? byte : static_cast<unsigned>(kCodePage852[byte]));
    if (control) return std::string("the control character ") + code;
    return "\"" + ShownUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1)) + "\" (" + code + ")";
}
