#include "model/Links.h"

#include "model/Markup.h"

namespace {

// Collects the links of one line as the scan opens them.
class TLinkCollector final : public TMarkupActions {
public:
    TLinkCollector(std::int32_t line, std::vector<Cimkek>& links) : line_(line), links_(links) {}

    void LinkOpens(const TLinkMark& link) override {
        links_.push_back({line_, link.Col, TPageName(link.Target), link.Text});
    }

private:
    std::int32_t line_;
    std::vector<Cimkek>& links_;
};

}  // namespace

void ExtractLinks(const std::vector<TLine>& PageLines, std::vector<Cimkek>& Links) {
    Links.clear();
    for (std::size_t i = 0; i < PageLines.size(); ++i) {
        TLinkCollector collector(static_cast<std::int32_t>(i), Links);
        ScanMarkup(PageLines[i], collector);
    }
}
