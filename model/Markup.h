// The markup scan: the one reading of a body line's colour codes, links, hidden spans and visible
// characters. It hands back plain data, the pieces of the line in reading order with their byte offsets
// and colours, which every reader of a line loops over: the link table, the row renderer, the shown line
// and the tools. The column a link is recorded at is so the column the renderer meets it at.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "model/RowColors.h"

// The screen shows the first 80 visible characters of a line; the rest is cut.
constexpr int Columns = 80;
// A scan that reads the whole line: no cut.
constexpr int NoCut = std::numeric_limits<int>::max();

// The bytes that can begin markup. A step of the scan takes a mark only where one of them stands; every
// other byte is a visible character, so text between them is handed over as one run.
inline constexpr std::array<char, 3> MarkupStarts = {'^', '{', '\\'};

constexpr bool StartsMarkup(char c) {
    for (char start : MarkupStarts)
        if (c == start) return true;
    return false;
}

// The index of the first byte of text from from on that can begin markup, or the text's size.
std::size_t NextMarkupStart(std::string_view text, std::size_t from = 0);

// A link as the scan meets its opening "{".
struct TLinkMark {
    int Col = 0;              // 1 + the number of visible characters before the label
    std::string_view Text;    // the label as written, up to the first "\" after the "{"
    std::string_view Target;  // between that "\" and the first "}" of the rest; may exceed 8 characters
};

enum class TPieceKind : std::uint8_t {
    Text,        // visible characters, one after the other in the line
    ColorCode,   // "^" or a "{" that opens no link, and its code byte
    LinkOpens,   // a link's "{"; its label is read on as text
    HiddenSpan,  // a "\" and everything up to its "}", or the rest of the line when none follows
};

struct TMarkupPiece {
    TPieceKind Kind = TPieceKind::Text;
    unsigned char Code = 0;  // ColorCode: the code byte
    bool Closed = false;     // HiddenSpan: ended by "}"; otherwise it has dropped the rest of the line
    int Link = -1;           // LinkOpens: its index in TMarkup::Links
    std::size_t At = 0;      // the piece's first byte in the line
    std::size_t Size = 0;    // its bytes: a run's characters, a code's two, a link's "{", a span with its "}"
    int Col = 0;             // the visible characters before it: a run's first column, counted from 0
    TCellColors Colors;      // a run's colours; after a mark, the colours it leaves in force
};

// How a scan colours a row: the palette, the background of the lower-case codes, and the column of the
// selected link on this line (0 when it lies elsewhere).
struct TMarkupStyle {
    const TPaletteColors* Palette = &DosPalette;
    TRgb AltBack = AltBackground;
    int SelectedCol = 0;
};

struct TMarkup {
    std::vector<TMarkupPiece> Pieces;
    std::vector<TLinkMark> Links;  // the links in reading order; labels and targets point into the line
    int Visible = 0;               // the visible characters handed over
    TCellColors Colors;            // the colours in force where the scan ended
};

// Scans line into markup (its vectors reused): at most columns visible characters, the scan ending after
// the last of them, so that no mark after it is read.
void ScanMarkup(std::string_view line, TMarkup& markup, int columns = NoCut, const TMarkupStyle& style = {});
TMarkup ScanMarkup(std::string_view line, int columns = NoCut, const TMarkupStyle& style = {});
