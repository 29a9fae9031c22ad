// The markup scan against the model of its rules: the same colour codes, links, hidden spans and
// visible characters in the same order; a scan ended early by VisibleChar is a prefix of the whole one;
// and every link ExtractLinks records stands at 1 + the visible count the scan had when it opened.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "MarkupModel.h"
#include "model/Links.h"
#include "model/Markup.h"

namespace {

class TRecorder final : public TMarkupActions {
public:
    explicit TRecorder(int stopAfter) : stopAfter_(stopAfter) {}

    void ColorCode(unsigned char code) override { Events.push_back({'c', code, {}, {}}); }
    void LinkOpens(const TLinkMark& link) override {
        FUZZ_CHECK(link.Col == visible_ + 1);
        Events.push_back({'l', link.Col, std::string(link.Text), std::string(link.Target)});
    }
    void HiddenSpanEnds(bool closed) override { Events.push_back({'h', closed, {}, {}}); }
    bool VisibleChar(unsigned char ch, int column) override {
        FUZZ_CHECK(column == visible_);
        Events.push_back({'v', ch, {}, {}});
        return ++visible_ != stopAfter_;
    }

    std::vector<TMarkupEvent> Events;

private:
    int stopAfter_;
    int visible_ = 0;
};

// The events up to and including the stopAfter-th visible character.
std::vector<TMarkupEvent> Prefix(const std::vector<TMarkupEvent>& events, int stopAfter) {
    std::vector<TMarkupEvent> prefix;
    int visible = 0;
    for (const TMarkupEvent& event : events) {
        prefix.push_back(event);
        if (event.Kind == 'v' && ++visible == stopAfter) break;
    }
    return prefix;
}

std::vector<TLine> SplitLines(std::string_view text) {
    std::vector<TLine> lines;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

void CheckLinks(const std::vector<TLine>& lines) {
    std::vector<Cimkek> links;
    ExtractLinks(lines, links);
    std::size_t next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const TMarkupEvent& event : ScanModel(lines[i]).Events) {
            if (event.Kind != 'l') continue;
            FUZZ_CHECK(next < links.size());
            const Cimkek& link = links[next++];
            FUZZ_CHECK(link.Line == static_cast<std::int32_t>(i) && link.Col == event.Value);
            FUZZ_CHECK(link.Text == event.Text && link.Target == TPageName(event.Target));
        }
    FUZZ_CHECK(next == links.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    TMarkupModel model = ScanModel(line);

    TRecorder whole(-1);
    ScanMarkup(line, whole);
    FUZZ_CHECK(whole.Events == model.Events);

    int stopAfter = size > 0 ? 1 + data[0] % 100 : 1;
    TRecorder early(stopAfter);
    ScanMarkup(line, early);
    FUZZ_CHECK(early.Events == Prefix(model.Events, stopAfter));

    CheckLinks(SplitLines(line));
    return 0;
}
