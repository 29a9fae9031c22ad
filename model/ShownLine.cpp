#include "model/ShownLine.h"

#include <limits>

namespace {

// A link's label holds the characters from its "{" to the hidden span that ends it.
class TLineShower final : public TRowColors {
public:
    TLineShower(const TPaletteColors& palette, TRgb altBack, int selectedCol, int columns)
        : TRowColors(palette, altBack, selectedCol), columns_(columns) {}

    void LinkOpens(const TLinkMark& link) override {
        TRowColors::LinkOpens(link);
        link_ = static_cast<int>(shown_.Links.size());
        shown_.Links.push_back(link);
    }
    void HiddenSpanEnds(bool closed) override {
        TRowColors::HiddenSpanEnds(closed);
        link_ = -1;
    }
    bool VisibleChar(unsigned char ch, int column) override {
        shown_.Cells.push_back({ch, Colors(), link_});
        return column + 1 < columns_;
    }

    TShownLine Take() { return std::move(shown_); }

private:
    int columns_;
    int link_ = -1;
    TShownLine shown_;
};

class TTextCollector final : public TMarkupActions {
public:
    explicit TTextCollector(int columns) : columns_(columns) {}
    bool VisibleChar(unsigned char ch, int column) override {
        text_ += static_cast<char>(ch);
        return column + 1 < columns_;
    }
    std::string Take() { return std::move(text_); }

private:
    int columns_;
    std::string text_;
};

}  // namespace

TShownLine ShowLine(std::string_view line, int selectedCol, int columns, const TPaletteColors& palette,
                    TRgb altBack) {
    TLineShower shower(palette, altBack, selectedCol, columns);
    if (columns > 0) ScanMarkup(line, shower);
    return shower.Take();
}

std::string ShownText(std::string_view line, int columns) {
    TTextCollector collector(columns);
    if (columns > 0) ScanMarkup(line, collector);
    return collector.Take();
}

int VisibleLength(std::string_view line) {
    return static_cast<int>(ShownText(line, std::numeric_limits<int>::max()).size());
}
