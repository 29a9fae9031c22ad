// What a colour code selects: a palette index for the text and one of two backgrounds.
#pragma once

struct TColorCodeRule {
    int Index;       // palette index of the text colour
    bool OnAltBack;  // the alternative background instead of black
};

// The codes below "a" give the colours on black, "a" and every byte above it the same colours on the
// alternative background, so that "A" and "a" are both blue. The remainder keeps the sign of the
// dividend: the bytes 0 to 3 give negative indexes.
constexpr TColorCodeRule ColorCodeRule(unsigned char code) {
    if (code < 'a') return {(code - 4) % 15, false};
    return {(code - 6) % 15, true};
}

// Only the indexes 1 to 14 choose a text colour (white cannot be chosen); the other codes keep the
// text colour and change only the background.
constexpr bool SetsTextColor(TColorCodeRule rule) {
    return rule.Index >= 1 && rule.Index <= 14;
}
