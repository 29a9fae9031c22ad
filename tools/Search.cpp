#include "tools/Search.h"

#include <cstring>
#include <optional>

#include "model/ShownLine.h"
#include "store/DocumentLines.h"
#include "store/PageIndex.h"
#include "store/TextReader.h"
#include "tools/SearchBlockReader.h"
#include "tools/SearchScan.h"

namespace {

// The lines of the document in order, as pages and body lines, each body line checked on request.
class TLineSearch {
public:
    TLineSearch(const TSearchPattern& pattern, const TSearchSink& sink) : pattern_(pattern), sink_(sink) {}

    // The next line of the document, by its text; check: whether a body line is to be looked at.
    void Line(std::string_view text, bool check) {
        TPageName name;
        if (HeaderName(text, name)) {
            page_ = name;
            line_ = 0;
            inPage_ = true;
            return;
        }
        if (!inPage_) return;
        ++line_;
        if (check) Check(text);
    }
    // Body lines passed over unread, known to hold no match and no header.
    void Skip(std::size_t lines) {
        if (inPage_) line_ += lines;
    }
    std::size_t Found() const { return found_; }

private:
    void Check(std::string_view text) {
        ShownText(KeptText(text), hit_.Shown, markup_);
        hit_.Spans = pattern_.Find(hit_.Shown);
        if (hit_.Spans.empty()) return;
        hit_.Page = page_;
        hit_.Line = line_;
        ++found_;
        sink_(hit_);
    }

    const TSearchPattern& pattern_;
    const TSearchSink& sink_;
    TPageName page_;
    std::size_t line_ = 0;
    bool inPage_ = false;
    std::size_t found_ = 0;
    TMarkup markup_;  // memory reused from line to line
    TSearchHit hit_;
};

// The plain document looked through for the pattern's pivot bytes, a block at a time. The lines in between
// are only counted, since a line without Ctrl-Z ends exactly at its LF; those that hold a "#" are read, for
// the header rule to tell whether they begin a page. From the first line with a Ctrl-Z on, every line is
// read by the reader's rules.
class TPlainScan {
public:
    TPlainScan(const std::string& path, const TSearchPattern& pattern, TLineSearch& lines)
        : path_(path), pattern_(pattern), lines_(lines) {}

    void Run() {
        TBlockReader file(path_);
        for (std::string_view block; !(block = file.Next()).empty();) {
            if (!plan_) plan_.emplace(pattern_, block);
            if (!Scan(block)) {
                ReadRest(file.Offset() + (counted_ - begin_));
                return;
            }
        }
        if (file.LineTooLong()) ReadRest(file.Offset());
    }

private:
    // Looks through a block of whole lines; false at the first line that holds Ctrl-Z, with counted_ at its
    // start.
    bool Scan(std::string_view block) {
        begin_ = counted_ = block.data();
        end_ = block.data() + block.size();
        for (const char* at = begin_; (at = plan_->NextCandidate(at, end_)) != end_;) {
            // Looked at in the whole block, the pattern may run past the line's end: that only lets more
            // candidates through, and their lines are read.
            if (!pattern_.MayShowAt(block, static_cast<std::size_t>(at - begin_), plan_->Pivot())) {
                ++at;
                continue;
            }
            const char* start = LineStart(at);
            const char* stop = LineEnd(at);
            if (!CountTo(start) || std::memchr(start, CtrlZ, static_cast<std::size_t>(stop - start)))
                return false;
            ReadLines(stop == end_ ? stop : stop + 1);
            at = counted_;
        }
        return CountTo(end_);
    }

    const char* LineStart(const char* at) const {
        auto lineFeed =
            static_cast<const char*>(::memrchr(counted_, '\n', static_cast<std::size_t>(at - counted_)));
        return lineFeed ? lineFeed + 1 : counted_;
    }
    const char* LineEnd(const char* at) const {
        auto lineFeed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end_ - at)));
        return lineFeed ? lineFeed : end_;
    }

    // Counts the lines from counted_ up to the line start to, reading only those with a "#"; stops at the
    // start of a line that holds Ctrl-Z and then returns false.
    bool CountTo(const char* to) {
        for (;;) {
            const char* at = counted_;
            lines_.Skip(CountLinesToMark(at, to));
            if (at == to) {
                counted_ = to;
                return true;
            }
            counted_ = LineStart(at);
            const char* stop = LineEnd(at);
            if (std::memchr(counted_, CtrlZ, static_cast<std::size_t>(stop - counted_))) return false;
            ReadLines(stop == end_ ? stop : stop + 1, false);
        }
    }

    // Reads the lines from counted_ up to the line start to by the reader's rules.
    void ReadLines(const char* to, bool check = true) {
        TTextReader reader(TInMemory{{counted_, static_cast<std::size_t>(to - counted_)}});
        while (!reader.Eof()) {
            reader.ReadLine(text_);
            lines_.Line(text_, check);
        }
        counted_ = to;
    }

    // Reads every line from offset to the end of the data, and looks at those the pattern may show in. Of
    // each line only the part the reader keeps is read, so that a line of any length costs no memory.
    void ReadRest(std::int64_t offset) {
        TTextReader reader(path_);
        reader.SeekText(offset);
        while (!reader.Eof()) {
            reader.ReadLine(text_, TLine::MaxLength);
            lines_.Line(text_, plan_->MayShow(text_));
        }
    }

    const std::string& path_;
    const TSearchPattern& pattern_;
    TLineSearch& lines_;
    std::optional<TScanPlan> plan_;  // made from the first block
    const char* begin_ = nullptr;    // the block being looked through
    const char* end_ = nullptr;
    const char* counted_ = nullptr;  // the start of its first line not yet counted
    std::string text_;
};

}  // namespace

std::size_t SearchDocument(const std::string& dataPath, const TSearchPattern& pattern,
                           const TSearchSink& sink, TSearchPath path) {
    TLineSearch lines(pattern, sink);
    if (path == TSearchPath::Fast && !DataFileEncoded(dataPath)) {
        TPlainScan(dataPath, pattern, lines).Run();
        return lines.Found();
    }
    TDocumentLines document(dataPath);
    TDocumentLine line;
    TScanPlan plan(pattern, {});
    bool filter = path == TSearchPath::Fast;
    while (document.Next(line)) lines.Line(line.Text, !filter || plan.MayShow(line.Text));
    return lines.Found();
}
