/*
 * Builds the link table by scanning every page line for markup and copying out the link marks.
 */
#include "model/Links.h"

#include "model/Markup.h"

void ExtractLinks(const std::vector<TLine>& PageLines, std::vector<Cimkek>& Links) {
    Links.clear();
    TMarkup markup;
    for (std::size_t i = 0; i < PageLines.size(); ++i) {
        // The default is no column cut, so links past the 80 shown characters are listed too.
        ScanMarkup(PageLines[i], markup);
        for (const TLinkMark& link : markup.Links)
            Links.push_back({static_cast<std::int32_t>(i), link.Col, TPageName(link.Target), link.Text});
    }
}
