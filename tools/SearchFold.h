// How the search compares characters: byte tables over code page 852 that map every byte to the byte it
// is compared as. All of them come from one table of the code page's letters.
#pragma once

#include <array>

#include "store/CodePage852.h"

using TByteMap = std::array<unsigned char, 256>;

// A letter of code page 852 beyond ASCII: its capital, its small form (0: the code page has no capital)
// and the ASCII letter it reads as without its accent (0: none, as for "ß").
struct TAccentedLetter {
    unsigned char Upper;
    unsigned char Lower;
    char Base;
};

// clang-format off
inline constexpr TAccentedLetter AccentedLetters[] = {
    {0xB5, 0xA0, 'a'}, {0xB6, 0x83, 'a'}, {0x8E, 0x84, 'a'}, {0xA4, 0xA5, 'a'}, {0xC6, 0xC7, 'a'},  // á â ä ą ă
    {0x80, 0x87, 'c'}, {0x8F, 0x86, 'c'}, {0xAC, 0x9F, 'c'},                                       // ç ć č
    {0xD2, 0xD4, 'd'}, {0xD1, 0xD0, 'd'},                                                          // ď đ
    {0x90, 0x82, 'e'}, {0xD3, 0x89, 'e'}, {0xA8, 0xA9, 'e'}, {0xB7, 0xD8, 'e'},                    // é ë ę ě
    {0xD6, 0xA1, 'i'}, {0xD7, 0x8C, 'i'},                                                          // í î
    {0x9D, 0x88, 'l'}, {0x91, 0x92, 'l'}, {0x95, 0x96, 'l'},                                       // ł ĺ ľ
    {0xE3, 0xE4, 'n'}, {0xD5, 0xE5, 'n'},                                                          // ń ň
    {0xE0, 0xA2, 'o'}, {0xE2, 0x93, 'o'}, {0x99, 0x94, 'o'}, {0x8A, 0x8B, 'o'},                    // ó ô ö ő
    {0xE8, 0xEA, 'r'}, {0xFC, 0xFD, 'r'},                                                          // ŕ ř
    {0x97, 0x98, 's'}, {0xB8, 0xAD, 's'}, {0xE6, 0xE7, 's'},                                       // ś ş š
    {0x9B, 0x9C, 't'}, {0xDD, 0xEE, 't'},                                                          // ť ţ
    {0xE9, 0xA3, 'u'}, {0x9A, 0x81, 'u'}, {0xDE, 0x85, 'u'}, {0xEB, 0xFB, 'u'},                    // ú ü ů ű
    {0xED, 0xEC, 'y'},                                                                             // ý
    {0x8D, 0xAB, 'z'}, {0xA6, 0xA7, 'z'}, {0xBD, 0xBE, 'z'},                                       // ź ž ż
    {0, 0xE1, 0},                                                                                  // ß
};
// clang-format on

// Bytes the screen shows as the same character compare equal: each goes to the first byte of its glyph
// (byte 0 shows as a blank, and "§" has two bytes).
constexpr TByteMap MakeSameGlyphs() {
    TByteMap map{};
    for (int byte = 0; byte < 256; ++byte) {
        int first = 0;
        while (kCodePage852[first] != kCodePage852[byte]) ++first;
        map[byte] = static_cast<unsigned char>(first);
    }
    return map;
}

inline constexpr TByteMap SameGlyphs = MakeSameGlyphs();

// The map a comparison goes through: small letters for capitals unless case counts, and letters without
// their accents when asked for.
constexpr TByteMap MakeFold(bool foldCase, bool foldAccents) {
    TByteMap map = SameGlyphs;
    if (foldCase)
        for (int c = 'A'; c <= 'Z'; ++c) map[c] = static_cast<unsigned char>(c - 'A' + 'a');
    for (const TAccentedLetter& letter : AccentedLetters) {
        if (letter.Upper != 0 && foldCase) map[letter.Upper] = letter.Lower;
        if (letter.Base == 0 || !foldAccents) continue;
        map[letter.Lower] = static_cast<unsigned char>(letter.Base);
        if (letter.Upper != 0)
            map[letter.Upper] = static_cast<unsigned char>(letter.Base - (foldCase ? 0 : 32));
    }
    return map;
}

// Indexed by [foldCase][foldAccents].
inline constexpr TByteMap Folds[2][2] = {
    {MakeFold(false, false), MakeFold(false, true)},
    {MakeFold(true, false), MakeFold(true, true)},
};
