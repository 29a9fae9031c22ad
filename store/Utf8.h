// Code page 852 text leaving as UTF-8.
#pragma once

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

// The characters as the screen shows them: every byte its glyph, the control bytes their DOS symbols.
inline std::string ShownUtf8(std::string_view cp852) {
    std::string out;
    out.reserve(cp852.size());
    for (unsigned char byte : cp852) AppendUtf8(out, kCodePage852[byte]);
    return out;
}
