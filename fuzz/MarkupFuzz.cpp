// The markup scan against the model of its rules: the same colour codes, links, hidden spans and
// visible characters in the same order, each piece at its place in the line; a scan cut after some
// columns is a prefix of the whole one;
// the next byte that can begin markup is found as the bytes looked at one by one find it;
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

// The pieces of a scan as the events of the model; the pieces follow each other through the line, each
// at the visible column the ones before it leave.
std::vector<TMarkupEvent> Events(std::string_view line, const TMarkup& markup) {
    std::vector<TMarkupEvent> events;
    std::size_t at = 0;
    int visible = 0;
    for (const TMarkupPiece& piece : markup.Pieces) {
        FUZZ_CHECK(piece.At == at && piece.Col == visible && piece.Size > 0);
        at += piece.Size;
        switch (piece.Kind) {
            case TPieceKind::Text:
                for (char c : line.substr(piece.At, piece.Size))
                    events.push_back({'v', static_cast<unsigned char>(c), {}, {}});
                visible += static_cast<int>(piece.Size);
                break;
            case TPieceKind::ColorCode:
                FUZZ_CHECK(piece.Size == 2 && static_cast<unsigned char>(line[piece.At + 1]) == piece.Code);
                events.push_back({'c', piece.Code, {}, {}});
                break;
            case TPieceKind::LinkOpens: {
                const TLinkMark& link = markup.Links[piece.Link];
                FUZZ_CHECK(line[piece.At] == '{' && link.Col == visible + 1);
                events.push_back({'l', link.Col, std::string(link.Text), std::string(link.Target)});
                break;
            }
            case TPieceKind::HiddenSpan:
                FUZZ_CHECK(line[piece.At] == '\\' && piece.Closed == (line[at - 1] == '}'));
                events.push_back({'h', piece.Closed, {}, {}});
                break;
        }
    }
    FUZZ_CHECK(visible == markup.Visible);
    return events;
}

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

// The search for the next mark, which compares many bytes at once, against the bytes looked at one by one.
void CheckNextMarkupStart(std::string_view line) {
    std::size_t expected = line.size();
    for (std::size_t from = line.size() + 1; from-- > 0;) {
        if (from < line.size() && StartsMarkup(line[from])) expected = from;
        FUZZ_CHECK(NextMarkupStart(line, from) == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    TMarkupModel model = ScanModel(line);

    FUZZ_CHECK(Events(line, ScanMarkup(line)) == model.Events);

    int stopAfter = size > 0 ? 1 + data[0] % 100 : 1;
    FUZZ_CHECK(Events(line, ScanMarkup(line, stopAfter)) == Prefix(model.Events, stopAfter));

    CheckLinks(SplitLines(line));
    CheckNextMarkupStart(line);
    return 0;
}
