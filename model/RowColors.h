// The colours of a row's characters as the markup scan meets its marks: the one rule by which the window,
// the exports and the terminal colour a body line. The scan (model/Markup.h) applies it.
#pragma once

#include <array>

#include "model/ColorCode.h"
#include "model/Palette.h"

using TPaletteColors = std::array<TRgb, 16>;

struct TCellColors {
    TRgb Text = BlackBackground;
    TRgb Back = BlackBackground;
    friend bool operator==(const TCellColors&, const TCellColors&) = default;
};

// A row begins in the plain text colour on black.
constexpr TCellColors RowStartColors(const TPaletteColors& palette) {
    return {palette[ColorRole::PlainText], BlackBackground};
}

// After a colour code: the background is black or the alternative one, and the text colour changes only
// for the codes that choose one.
constexpr TCellColors AfterColorCode(TCellColors now, unsigned char code, const TPaletteColors& palette,
                                     TRgb altBack) {
    TColorCodeRule rule = ColorCodeRule(code);
    return {SetsTextColor(rule) ? palette[rule.Index] : now.Text, rule.OnAltBack ? altBack : BlackBackground};
}

// A link label inside a row: the selected one on its own background, the others keep the row's.
constexpr TCellColors LinkLabelColors(TCellColors now, bool selected, const TPaletteColors& palette) {
    if (selected) return {palette[ColorRole::SelectedText], palette[ColorRole::SelectedBack]};
    return {palette[ColorRole::LinkText], now.Back};
}
