#include "tools/Search.h"

#include <cstring>
#include <optional>

#include "model/ShownLine.h"
#include "store/DocumentLines.h"
#include "store/LineText.h"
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

// The document looked through for the bytes the pattern may show at, a block at a time. The lines in
// between are only counted, since a line without Ctrl-Z ends exactly at its LF; those that hold a "#" are
// read, for the header rule to tell whether they begin a page (a header's text begins with "#", which no
// fragment of an encoded line holds). From the first line with a Ctrl-Z on, every line is read by the
// reader's rules.
class TBlockScan {
public:
    TBlockScan(const std::string& path, bool encoded, const TSearchPattern& pattern, TLineSearch& lines)
        : path_(path), encoded_(encoded), pattern_(pattern), lines_(lines) {}

    void Run() {
        TBlockReader file(path_);
        for (std::string_view block; !(block = file.Next()).empty();) {
            if (!plan_) MakePlan(block);
            if (!Scan(block)) {
                ReadRest(file.Offset() + (counted_ - begin_));
                return;
            }
        }
        if (file.LineTooLong()) ReadRest(file.Offset());
    }

private:
    void MakePlan(std::string_view sample) {
        plan_.emplace(pattern_, sample);
        if (encoded_) encodedPlan_.emplace(pattern_, sample);
    }

    // Looks through a block of whole lines; false at the first line that holds Ctrl-Z, with counted_ at its
    // start.
    bool Scan(std::string_view block) {
        begin_ = counted_ = block.data();
        end_ = block.data() + block.size();
        for (const char* at = begin_; (at = NextPlace(at)) != end_;) {
            const char* start = LineStart(at);
            const char* stop = LineEnd(at);
            if (!CountTo(start) || std::memchr(start, CtrlZ, static_cast<std::size_t>(stop - start)))
                return false;
            ReadLines(stop == end_ ? stop : stop + 1);
            at = counted_;
        }
        return CountTo(end_);
    }

    // The first byte from at on whose line the pattern may show in, or end_. In a plain block, looked at in
    // the whole block, the pattern may run past the line's end: that only lets more lines through, and
    // they are read. An encoded block is asked from line starts only, and a line found is looked at whole
    // before it is decoded.
    const char* NextPlace(const char* at) const {
        if (encodedPlan_) {
            for (; (at = encodedPlan_->NextLine(at, end_)) != end_; at = NextLineStart(at))
                if (encodedPlan_->MayShow(LineStart(at), LineEnd(at))) return at;
            return end_;
        }
        for (; (at = plan_->NextCandidate(at, end_)) != end_; ++at)
            if (pattern_.MayShowAt({begin_, static_cast<std::size_t>(end_ - begin_)},
                                   static_cast<std::size_t>(at - begin_), plan_->Pivot()))
                return at;
        return end_;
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

    const char* NextLineStart(const char* at) const {
        const char* stop = LineEnd(at);
        return stop == end_ ? end_ : stop + 1;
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
            ReadLineText(reader, encoded_, text_, TLine::MaxLength);
            lines_.Line(text_, check);
        }
        counted_ = to;
    }

    // Reads every line from offset to the end of the data, and looks at those the pattern may show in (in
    // an encoded document, at all). Of each line only the part the reader keeps is read, so that a line of
    // any length costs no memory.
    void ReadRest(std::int64_t offset) {
        if (!plan_) MakePlan({});
        TTextReader reader(path_);
        reader.SeekText(offset);
        while (!reader.Eof()) {
            ReadLineText(reader, encoded_, text_, TLine::MaxLength);
            lines_.Line(text_, encoded_ || plan_->MayShow(text_));
        }
    }

    const std::string& path_;
    bool encoded_;
    const TSearchPattern& pattern_;
    TLineSearch& lines_;
    std::optional<TScanPlan> plan_;  // made from the first block
    std::optional<TEncodedScanPlan> encodedPlan_;
    const char* begin_ = nullptr;  // the block being looked through
    const char* end_ = nullptr;
    const char* counted_ = nullptr;  // the start of its first line not yet counted
    std::string text_;
};

}  // namespace

std::size_t SearchDocument(const std::string& dataPath, const TSearchPattern& pattern,
                           const TSearchSink& sink, TSearchPath path) {
    TLineSearch lines(pattern, sink);
    if (path == TSearchPath::Fast) {
        TBlockScan(dataPath, DataFileEncoded(dataPath), pattern, lines).Run();
        return lines.Found();
    }
    TDocumentLines document(dataPath);
    TDocumentLine line;
    while (document.Next(line)) lines.Line(line.Text, true);
    return lines.Found();
}
