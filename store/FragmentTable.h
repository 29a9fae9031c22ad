// The code bytes of encoded documents and the fragments of text they stand for. Decoder and encoder both
// read this table and nothing else, so reading another encoder's documents means replacing it alone.
#pragma once

#include <array>
#include <string_view>

struct TFragment {
    unsigned char Code;
    std::string_view Expansion;
};

// The fragments are the most frequent ones of their kind in Hungarian prose of code page 852. The letter
// fragments take the high codes, punctuation, box drawing and blank runs the low ones.
inline constexpr std::array<TFragment, 46> FragmentTable{{
    // Letter pairs.
    {215, "el"},
    {214, "sz"},
    {221, "en"},
    {222, "et"},
    {223, "\xA0s"},  // "ás"
    {224, "gy"},
    {225, "me"},
    {226, "eg"},
    {227, "le"},
    {228, "or"},
    {229, "at"},
    {230, "te"},
    {231, "ez"},
    {232, "in"},
    {233, "ny"},
    {234, "ne"},
    {235, "al"},
    {236, "ha"},
    {237, "er"},
    // Word ends.
    {238, "a "},
    {239, "t "},
    {240, "s "},
    {241, "k "},
    {242, "l "},
    {243, "z "},
    {244, "n "},
    {245, "i "},
    // Word starts.
    {246, " a"},
    {247, " k"},
    {248, " m"},
    {250, " s"},
    {251, " e"},
    {252, " f"},
    {253, " h"},
    {255, " t"},
    // The article "a".
    {12, " a "},
    // Punctuation, rules, frames and shading.
    {11, ", "},
    {9, ". "},
    {8, "--"},
    {7, "---"},
    {6, "\xB3 "},  // light vertical line, then a blank
    {5, " \xB3"},
    {4, "\xB0\xB0"},  // light shade
    {3, "\xB0\xB0\xB0"},
    {1, "  "},
    {0, "   "},
}};

// The expansion of each byte value; empty for the bytes that stand for themselves.
inline constexpr std::array<std::string_view, 256> ExpansionOf = [] {
    std::array<std::string_view, 256> table{};
    for (const TFragment& fragment : FragmentTable) table[fragment.Code] = fragment.Expansion;
    return table;
}();

constexpr bool IsCodeByte(unsigned char byte) {
    return !ExpansionOf[byte].empty();
}
