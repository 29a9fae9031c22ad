#include "model/Markup.h"

namespace {

constexpr auto npos = std::string_view::npos;

// One scan over one line: the rest still to read and the number of characters shown so far.
class TScan {
public:
    TScan(std::string_view line, TMarkupActions& actions) : rest_(line), actions_(actions) {}

    void Run() {
        bool goOn = true;
        while (goOn && !rest_.empty()) goOn = Step();
    }

private:
    // Each test looks once at the front of the rest as the test before it has left it, so a mark
    // uncovered by an earlier test of the same step is taken only by a later test, or shown.
    bool Step() {
        TakeColorCode();
        TakeBrace();
        TakeHiddenSpan();
        return TakeVisibleChar();
    }

    void TakeColorCode() {
        if (rest_.size() >= 2 && rest_[0] == '^') TakeCode();
    }

    void TakeBrace() {
        if (!StartsWith('{')) return;
        if (rest_.find('\\') != npos)
            OpenLink();
        else if (rest_.size() >= 2)
            TakeCode();
    }

    void TakeHiddenSpan() {
        if (!StartsWith('\\')) return;
        std::size_t close = rest_.find('}');
        rest_.remove_prefix(close == npos ? rest_.size() : close + 1);
        actions_.HiddenSpanEnds(close != npos);
    }

    bool TakeVisibleChar() {
        if (rest_.empty()) return true;
        auto ch = static_cast<unsigned char>(rest_[0]);
        rest_.remove_prefix(1);
        return actions_.VisibleChar(ch, visible_++);
    }

    // A mark and its code character: "^" or a "{" that opens no link.
    void TakeCode() {
        auto code = static_cast<unsigned char>(rest_[1]);
        rest_.remove_prefix(2);
        actions_.ColorCode(code);
    }

    // The label and the target stay in the rest: the label is read on as ordinary text, and its "\"
    // starts the hidden span that swallows the target and the "}".
    void OpenLink() {
        rest_.remove_prefix(1);
        std::size_t slash = rest_.find('\\');
        std::size_t close = rest_.find('}');
        TLinkMark link{visible_ + 1, rest_.substr(0, slash), {}};
        if (close != npos && close > slash + 1) link.Target = rest_.substr(slash + 1, close - slash - 1);
        actions_.LinkOpens(link);
    }

    bool StartsWith(char mark) const { return !rest_.empty() && rest_[0] == mark; }

    std::string_view rest_;
    int visible_ = 0;
    TMarkupActions& actions_;
};

}  // namespace

void ScanMarkup(std::string_view line, TMarkupActions& actions) {
    TScan(line, actions).Run();
}
