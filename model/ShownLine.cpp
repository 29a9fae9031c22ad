/*
 * Both functions run the markup scan over a line and keep its text pieces, ShowLine as cells with
 * colours and a link index, ShownText as bare characters.
 */
#include "model/ShownLine.h"

// A link's label holds the characters from its "{" to the hidden span that ends it.
TShownLine ShowLine(std::string_view line, int selectedCol, int columns, const TPaletteColors& palette,
                    TRgb altBack) {
    TMarkup markup = ScanMarkup(line, columns, {&palette, altBack, selectedCol});
    TShownLine shown;
    shown.Cells.reserve(static_cast<std::size_t>(markup.Visible));
    // The index carries over from piece to piece: link 0 opening, a text of 4 characters, a hidden
    // span and a text of 2 give four cells with 0, then two with -1.
    int link = -1;
    for (const TMarkupPiece& piece : markup.Pieces) {
        if (piece.Kind == TPieceKind::LinkOpens) link = piece.Link;
        if (piece.Kind == TPieceKind::HiddenSpan) link = -1;
        if (piece.Kind != TPieceKind::Text) continue;
        for (char c : line.substr(piece.At, piece.Size))
            shown.Cells.push_back({static_cast<unsigned char>(c), piece.Colors, link});
    }
    shown.Links = std::move(markup.Links);
    return shown;
}

void ShownText(std::string_view line, std::string& text, TMarkup& markup, int columns) {
    ScanMarkup(line, markup, columns);
    // The caller's string may still hold an earlier line, and the loop only appends.
    text.clear();
    for (const TMarkupPiece& piece : markup.Pieces)
        if (piece.Kind == TPieceKind::Text) text.append(line.substr(piece.At, piece.Size));
}

std::string ShownText(std::string_view line, int columns) {
    std::string text;
    TMarkup markup;
    ShownText(line, text, markup, columns);
    return text;
}
