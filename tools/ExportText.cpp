/*
 * Turns a document into UTF-8 text one line at a time. WriteDocumentText writes page headers
 * itself and sends body lines through AppendTextLine, which keeps the visible pieces of the markup
 * scan and, if asked, adds link targets. Both append to one buffer, which goes to the caller in
 * pieces.
 */
#include "tools/ExportText.h"

#include <cstring>

#include "store/DocumentLines.h"
#include "store/PageHeader.h"
#include "store/Utf8.h"
#include "tools/ToolFiles.h"

namespace {

// Makes room for four bytes a character, then copies the whole fixed-size array each time but
// advances by Size only, so the next copy overwrites the excess. Characters of 1, 2 and 3 bytes
// reserve 12 bytes, and the last resize keeps 6.
void AppendShown(std::string& out, std::string_view cp852) {
    std::size_t start = out.size();
    out.resize(start + 4 * cp852.size());
    char* at = out.data() + start;
    for (unsigned char byte : cp852) {
        const TUtf8Char& c = ShownUtf8Chars[byte];
        std::memcpy(at, c.Bytes, sizeof c.Bytes);
        at += c.Size;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

// The targets of the links from first up to end, which the scan opened since the last hidden span.
void AppendTargets(std::string& out, const TMarkup& markup, int& first, int end) {
    for (; first < end; ++first) {
        out += " [";
        out += ShownUtf8(TPageName(markup.Links[first].Target));
        out += ']';
    }
}

}  // namespace

// A label ends at the hidden span that follows it, or at the cut for a label the cut runs through.
void AppendTextLine(std::string& out, std::string_view line, bool targets, TMarkup& markup) {
    ScanMarkup(line, markup, Columns);
    int closed = 0;
    int opened = 0;
    for (const TMarkupPiece& piece : markup.Pieces) {
        if (piece.Kind == TPieceKind::Text) AppendShown(out, line.substr(piece.At, piece.Size));
        // One past the newest link: if links 0 and 1 open before a hidden span, opened is 2, both
        // targets are written there and closed becomes 2, so neither is repeated.
        if (piece.Kind == TPieceKind::LinkOpens) opened = piece.Link + 1;
        if (targets && piece.Kind == TPieceKind::HiddenSpan) AppendTargets(out, markup, closed, opened);
    }
    if (targets) AppendTargets(out, markup, closed, opened);
    out += '\n';
}

void WriteDocumentText(const std::string& document, bool targets,
                       const std::function<void(std::string_view)>& write) {
    constexpr std::size_t PieceSize = 1 << 20;
    TFileStamp stamp(document);
    TDocumentLines lines(document);
    TDocumentLine line;
    TMarkup markup;
    std::string text;
    while (lines.Next(line)) {
        if (line.IsHeader) {
            text += HeaderMark;
            text += ShownUtf8(line.Page);
            text += '\n';
        } else if (line.InPage) {
            AppendTextLine(text, line.Kept(), targets, markup);
        }
        // Tested between lines, so a piece never splits a line or a character.
        if (text.size() >= PieceSize) {
            write(text);
            text.clear();
        }
    }
    write(text);
    stamp.CheckUnchanged();
}
