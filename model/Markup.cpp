#include "model/Markup.h"

#include <algorithm>

#include "store/ByteSearch.h"

namespace {

constexpr auto npos = std::string_view::npos;

// One scan over one line: the rest still to read, and the colours in force with the pair a link's
// opening saved (black on black before any link).
class TScan {
public:
    TScan(std::string_view line, TMarkup& markup, int columns, const TMarkupStyle& style)
        : line_(line), markup_(markup), columns_(columns), style_(style) {
        markup_.Pieces.clear();
        markup_.Links.clear();
        markup_.Visible = 0;
        now_ = RowStartColors(*style.Palette);
    }

    void Run() {
        while (at_ < line_.size() && markup_.Visible < columns_) Step();
        markup_.Colors = now_;
    }

private:
    // Each test looks once at the front of the rest as the test before it has left it, so a mark
    // uncovered by an earlier test of the same step is taken only by a later test, or shown.
    void Step() {
        TakeColorCode();
        TakeBrace();
        TakeHiddenSpan();
        TakeText();
    }

    std::size_t left() const { return line_.size() - at_; }
    bool startsWith(char mark) const { return at_ < line_.size() && line_[at_] == mark; }

    void TakeColorCode() {
        if (left() >= 2 && line_[at_] == '^') TakeCode();
    }

    void TakeBrace() {
        if (!startsWith('{')) return;
        std::size_t slash = line_.find('\\', at_);
        if (slash != npos)
            OpenLink(slash);
        else if (left() >= 2)
            TakeCode();
    }

    void TakeHiddenSpan() {
        if (!startsWith('\\')) return;
        std::size_t close = line_.find('}', at_);
        bool closed = close != npos;
        if (closed) now_ = saved_;
        add(TPieceKind::HiddenSpan, (closed ? close + 1 : line_.size()) - at_).Closed = closed;
    }

    // The step's visible character, whatever it is, and those after it up to the next byte that can
    // begin markup: the steps that would take them one by one find no mark in front of them.
    void TakeText() {
        if (at_ == line_.size()) return;
        std::size_t last = std::min(line_.size(), at_ + static_cast<std::size_t>(columns_ - markup_.Visible));
        std::size_t end = NextMarkupStart(line_.substr(0, last), at_ + 1);
        std::size_t size = end - at_;
        TMarkupPiece* previous = markup_.Pieces.empty() ? nullptr : &markup_.Pieces.back();
        if (previous != nullptr && previous->Kind == TPieceKind::Text &&
            previous->At + previous->Size == at_) {
            previous->Size += size;
            at_ = end;
        } else {
            add(TPieceKind::Text, size);
        }
        markup_.Visible += static_cast<int>(size);
    }

    // A mark and its code character: "^" or a "{" that opens no link.
    void TakeCode() {
        auto code = static_cast<unsigned char>(line_[at_ + 1]);
        now_ = AfterColorCode(now_, code, *style_.Palette, style_.AltBack);
        add(TPieceKind::ColorCode, 2).Code = code;
    }

    // The label runs from after the "{" up to slash, the first "\" after it. The label and the target stay
    // in the rest: the label is read on as ordinary text, and its "\" starts the hidden span that swallows
    // the target and the "}".
    void OpenLink(std::size_t slash) {
        std::size_t label = at_ + 1;
        std::size_t close = line_.find('}', label);
        TLinkMark link{markup_.Visible + 1, line_.substr(label, slash - label), {}};
        if (close != npos && close > slash + 1) link.Target = line_.substr(slash + 1, close - slash - 1);
        saved_ = now_;
        now_ = LinkLabelColors(now_, link.Col == style_.SelectedCol, *style_.Palette);
        markup_.Links.push_back(link);
        add(TPieceKind::LinkOpens, 1).Link = static_cast<int>(markup_.Links.size()) - 1;
    }

    // A piece at the front of the rest, in the colours now in force.
    TMarkupPiece& add(TPieceKind kind, std::size_t size) {
        TMarkupPiece& piece = markup_.Pieces.emplace_back();
        piece.Kind = kind;
        piece.At = at_;
        piece.Size = size;
        piece.Col = markup_.Visible;
        piece.Colors = now_;
        at_ += size;
        return piece;
    }

    std::string_view line_;
    TMarkup& markup_;
    int columns_;
    const TMarkupStyle& style_;
    std::size_t at_ = 0;
    TCellColors now_;
    TCellColors saved_;
};

}  // namespace

void ScanMarkup(std::string_view line, TMarkup& markup, int columns, const TMarkupStyle& style) {
    TScan(line, markup, columns, style).Run();
}

std::size_t NextMarkupStart(std::string_view text, std::size_t from) {
    return from + FindFirstOf(text.data() + from, text.size() - from, MarkupStarts);
}

TMarkup ScanMarkup(std::string_view line, int columns, const TMarkupStyle& style) {
    TMarkup markup;
    ScanMarkup(line, markup, columns, style);
    return markup;
}
