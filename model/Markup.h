// The markup scan: the one reading of a body line's colour codes, links, hidden spans and visible
// characters. The link table and the row renderer both read lines through it, so that the column a
// link is recorded at is the column the renderer meets it at.
#pragma once

#include <string_view>

// The screen shows the first 80 visible characters of a line; the rest is cut.
constexpr int Columns = 80;

// A link as the scan meets its opening "{".
struct TLinkMark {
    int Col = 0;              // 1 + the number of visible characters before the label
    std::string_view Text;    // the label as written, up to the first "\" after the "{"
    std::string_view Target;  // between that "\" and the first "}" of the rest; may exceed 8 characters
};

// What a reader of a line does at each mark, in the order the scan meets them. The scan removes the
// same characters whatever the actions do; only VisibleChar can end it early.
class TMarkupActions {
public:
    virtual void ColorCode(unsigned char) {}
    virtual void LinkOpens(const TLinkMark&) {}
    // closed is false when no "}" follows, so that the span has dropped the rest of the line.
    virtual void HiddenSpanEnds(bool /*closed*/) {}
    // column is the character's 0-based visible column; returns whether the scan goes on.
    virtual bool VisibleChar(unsigned char, int /*column*/) { return true; }

protected:
    ~TMarkupActions() = default;
};

void ScanMarkup(std::string_view line, TMarkupActions& actions);
