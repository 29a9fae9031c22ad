#include "tools/Search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "model/Markup.h"
#include "model/ShownLine.h"
#include "store/DocumentLines.h"
#include "store/IoError.h"
#include "store/PageIndex.h"
#include "store/TextReader.h"

namespace {

// The byte of code page 852 that shows the code point, or -1. Where two bytes show the same, the one a
// document holds as text comes first: a blank rather than byte 0, "§" rather than control byte 21.
int ByteFor(char32_t codePoint) {
    constexpr int FirstText = 32;
    auto text = std::find(kCodePage852.begin() + FirstText, kCodePage852.end(), codePoint);
    if (text != kCodePage852.end()) return static_cast<int>(text - kCodePage852.begin());
    auto controls = kCodePage852.begin() + FirstText;
    auto control = std::find(kCodePage852.begin(), controls, codePoint);
    return control == controls ? -1 : static_cast<int>(control - kCodePage852.begin());
}

}  // namespace

std::string CodePage852FromUtf8(std::string_view utf8) {
    std::string bytes;
    auto at = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    auto left = static_cast<utf8proc_ssize_t>(utf8.size());
    while (left > 0) {
        utf8proc_int32_t codePoint;
        utf8proc_ssize_t length = utf8proc_iterate(at, left, &codePoint);
        if (length < 0) throw TPatternError("not valid UTF-8");
        int byte = ByteFor(static_cast<char32_t>(codePoint));
        if (byte < 0) {
            throw TPatternError("\"" + std::string(reinterpret_cast<const char*>(at), length) +
                                "\" is no character of code page 852");
        }
        bytes += static_cast<char>(byte);
        at += length;
        left -= length;
    }
    return bytes;
}

namespace {

// Markup that hides characters between two visible ones begins with one of these bytes, and the line
// reader drops a CR that no LF follows.
constexpr bool StartsHiddenStretch(char c) {
    return c == '^' || c == '{' || c == '\\' || c == '\r';
}

// Whether the byte at q may be the last of a hidden stretch: the "}" of a hidden span, a link's "{", the
// code byte after a "^" or "{" (a dropped CR may stand between), or a dropped CR.
bool MayEndHiddenStretch(std::string_view text, std::size_t q) {
    char c = text[q];
    if (c == '}' || c == '{' || c == '\r') return true;
    return q > 0 && (text[q - 1] == '^' || text[q - 1] == '{' || text[q - 1] == '\r');
}

}  // namespace

TSearchPattern::TSearchPattern(std::string_view utf8, TSearchOptions options)
    : fold_(Folds[!options.CaseSensitive][options.FoldAccents]) {
    if (utf8.empty()) throw TPatternError("the pattern is empty");
    for (char c : CodePage852FromUtf8(utf8))
        folded_ += static_cast<char>(fold_[static_cast<unsigned char>(c)]);
}

std::vector<TSpan> TSearchPattern::Find(std::string_view shown) const {
    std::vector<TSpan> spans;
    const std::size_t m = folded_.size();
    for (std::size_t i = 0; i + m <= shown.size();) {
        std::size_t j = 0;
        while (j < m &&
               fold_[static_cast<unsigned char>(shown[i + j])] == static_cast<unsigned char>(folded_[j]))
            ++j;
        if (j == m) {
            spans.push_back({i, i + m});
            i += m;
        } else {
            ++i;
        }
    }
    return spans;
}

bool TSearchPattern::MayShowAt(std::string_view text, std::size_t at, std::size_t pivot) const {
    const std::size_t m = folded_.size();
    auto same = [&](std::size_t q, std::size_t j) {
        return fold_[static_cast<unsigned char>(text[q])] == static_cast<unsigned char>(folded_[j]);
    };
    if (at < pivot || at >= text.size() || !same(at, pivot)) return false;
    for (std::size_t j = pivot + 1; j < m; ++j) {
        std::size_t q = at + (j - pivot);
        if (q >= text.size()) return false;
        if (StartsHiddenStretch(text[q])) break;
        if (!same(q, j)) return false;
    }
    for (std::size_t j = pivot; j-- > 0;) {
        std::size_t q = at - (pivot - j);
        if (MayEndHiddenStretch(text, q)) break;
        if (!same(q, j)) return false;
    }
    return true;
}

namespace {

// Thirty-two bytes at once (a GCC and Clang vector); a comparison gives -1 in each lane that holds. The
// loops over the whole document come in two builds, chosen when the program starts: one for processors
// with AVX2, which compare all 32 lanes at once, and one for every x86-64, which takes two steps of 16.
constexpr int Lanes = 32;
typedef char TBytes __attribute__((vector_size(Lanes)));
typedef signed char TMask __attribute__((vector_size(Lanes)));

#if defined(__x86_64__)
#define WHOLE_DOCUMENT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define WHOLE_DOCUMENT_LOOP
#endif

// Vectors go by reference: passed by value they would take a different calling convention in the two
// builds.
void Load(TBytes& block, const char* at) {
    std::memcpy(&block, at, sizeof block);
}

bool AnyLane(const TMask& mask) {
    std::uint64_t parts[Lanes / 8];
    std::memcpy(parts, &mask, sizeof parts);
    std::uint64_t any = 0;
    for (std::uint64_t part : parts) any |= part;
    return any != 0;
}

// The first lane that holds, or Lanes.
int FirstLane(const TMask& mask) {
    std::uint64_t parts[Lanes / 8];
    std::memcpy(parts, &mask, sizeof parts);
    for (int i = 0; i < Lanes / 8; ++i)
        if (parts[i] != 0) return i * 8 + std::countr_zero(parts[i]) / 8;
    return Lanes;
}

class TByteSet {
public:
    void Add(unsigned char byte) {
        if (has_[byte]) return;
        has_[byte] = true;
        splats_.push_back(TBytes{} + static_cast<char>(byte));
        list_.push_back(byte);
    }
    bool Has(char byte) const { return has_[static_cast<unsigned char>(byte)]; }
    // Sets the lanes of hit whose byte in block is in the set.
    void In(const TBytes& block, TMask& hit) const {
        for (const TBytes& splat : splats_) hit |= block == splat;
    }
    std::size_t Weight(const std::array<std::size_t, 256>& counts) const {
        std::size_t weight = 1;
        for (unsigned char byte : list_) weight += counts[byte];
        return weight;
    }

private:
    std::array<bool, 256> has_{};
    std::vector<unsigned char> list_;
    std::vector<TBytes> splats_;  // each byte in every lane, for the comparisons
};

// The first byte in [from, to) of the set here that is followed by a byte of the set next (unless null), or
// to.
WHOLE_DOCUMENT_LOOP const char* FindPivot(const char* from, const char* to, const TByteSet& here,
                                          const TByteSet* next) {
    const char* at = from;
    TBytes block, after;
    for (; at + Lanes + 1 <= to; at += Lanes) {
        TMask hit{}, followed{};
        Load(block, at);
        here.In(block, hit);
        if (next != nullptr) {
            Load(after, at + 1);
            next->In(after, followed);
            hit &= followed;
        }
        if (int lane = FirstLane(hit); lane < Lanes) return at + lane;
    }
    for (; at < to; ++at)
        if (here.Has(*at) && (next == nullptr || (at + 1 < to && next->Has(at[1])))) return at;
    return to;
}

// Where to look for the pattern in raw bytes: the pattern position whose byte, followed by the next
// pattern byte or the start of a hidden stretch, is rarest in a sample of the document.
class TScanPlan {
public:
    TScanPlan(const TSearchPattern& pattern, std::string_view sample) : pattern_(pattern) {
        const std::string& folded = pattern.Folded();
        std::array<std::size_t, 256> counts{};
        for (char c : sample) ++counts[static_cast<unsigned char>(c)];
        single_ = folded.size() == 1;
        pivotBytes_ = BytesFor(folded[0]);
        if (single_) return;
        double best = 0;
        for (std::size_t k = 0; k + 1 < folded.size(); ++k) {
            TByteSet here = BytesFor(folded[k]);
            TByteSet next = BytesBefore(folded[k + 1]);
            double cost = static_cast<double>(here.Weight(counts)) * static_cast<double>(next.Weight(counts));
            if (k > 0 && cost >= best) continue;
            best = cost;
            pivot_ = k;
            pivotBytes_ = here;
            nextBytes_ = next;
        }
    }

    std::size_t Pivot() const { return pivot_; }

    // The first byte in [from, to) that may stand at the pivot, or to.
    const char* NextCandidate(const char* from, const char* to) const {
        return FindPivot(from, to, pivotBytes_, single_ ? nullptr : &nextBytes_);
    }

    // Whether the pattern may show anywhere in a line's text.
    bool MayShow(std::string_view text) const {
        const char* end = text.data() + text.size();
        for (const char* at = text.data(); (at = NextCandidate(at, end)) != end; ++at)
            if (pattern_.MayShowAt(text, static_cast<std::size_t>(at - text.data()), pivot_)) return true;
        return false;
    }

private:
    TByteSet BytesFor(char folded) const {
        TByteSet set;
        for (int byte = 0; byte < 256; ++byte)
            if (pattern_.Fold()[byte] == static_cast<unsigned char>(folded))
                set.Add(static_cast<unsigned char>(byte));
        return set;
    }
    // The bytes that may follow a pivot byte: the next pattern byte, or the start of a hidden stretch.
    TByteSet BytesBefore(char folded) const {
        TByteSet set = BytesFor(folded);
        for (unsigned char byte : {'^', '{', '\\', '\r'}) set.Add(byte);
        return set;
    }

    const TSearchPattern& pattern_;
    std::size_t pivot_ = 0;
    bool single_ = false;
    TByteSet pivotBytes_;
    TByteSet nextBytes_;
};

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
        TSearchHit hit{page_, line_, ShownText(TLine(text), Columns), {}};
        hit.Spans = pattern_.Find(hit.Shown);
        if (hit.Spans.empty()) return;
        ++found_;
        sink_(hit);
    }

    const TSearchPattern& pattern_;
    const TSearchSink& sink_;
    TPageName page_;
    std::size_t line_ = 0;
    bool inPage_ = false;
    std::size_t found_ = 0;
};

// A plain document read a block at a time into a buffer that stays in the processor's cache. Each block
// ends at a line end or at the end of the file: the start of a line that a read cuts begins the next block.
class TBlockReader {
public:
    explicit TBlockReader(const std::string& path) : buffer_(1 << 18) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) RaiseOsError(errno);
        struct stat info;
        int error = ::fstat(fd_, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EACCES;
        if (error == 0) return;
        ::close(fd_);
        RaiseOsError(error);
    }
    ~TBlockReader() { ::close(fd_); }
    TBlockReader(const TBlockReader&) = delete;
    TBlockReader& operator=(const TBlockReader&) = delete;

    // The next block; empty at the end of the file.
    std::string_view Next() {
        offset_ += static_cast<std::int64_t>(block_);
        std::memmove(buffer_.data(), buffer_.data() + block_, kept_);
        std::size_t filled = kept_;
        for (;;) {
            if (filled == buffer_.size()) buffer_.resize(buffer_.size() * 2);
            while (!end_ && filled < buffer_.size()) filled += Read(filled);
            auto lineFeed = static_cast<const char*>(::memrchr(buffer_.data(), '\n', filled));
            block_ = end_ ? filled : lineFeed ? static_cast<std::size_t>(lineFeed - buffer_.data()) + 1 : 0;
            if (block_ > 0 || end_) break;
        }
        kept_ = filled - block_;
        return {buffer_.data(), block_};
    }
    // The position in the file of the block's first byte.
    std::int64_t Offset() const { return offset_; }

private:
    std::size_t Read(std::size_t at) {
        ssize_t n;
        do {
            n = ::read(fd_, buffer_.data() + at, buffer_.size() - at);
        } while (n < 0 && errno == EINTR);
        if (n < 0) RaiseOsError(errno);
        end_ = n == 0;
        return static_cast<std::size_t>(n);
    }

    int fd_;
    std::vector<char> buffer_;
    std::size_t block_ = 0;  // the size of the block given last
    std::size_t kept_ = 0;   // the bytes read after it
    std::int64_t offset_ = 0;
    bool end_ = false;
};

// Line feeds in [from, to) up to the first "#" or Ctrl-Z, counted a vector at a time; at is left
// at that byte, or at to.
WHOLE_DOCUMENT_LOOP std::size_t CountLinesToMark(const char*& at, const char* to) {
    std::size_t count = 0;
    bool mark = false;
    while (!mark && at + Lanes <= to) {
        TMask lanes{};
        for (int round = 0; round < 255 && at + Lanes <= to; ++round, at += Lanes) {
            TBytes block;
            Load(block, at);
            mark = AnyLane((block == '#') | (block == CtrlZ));
            if (mark) break;
            lanes -= block == '\n';
        }
        for (int lane = 0; lane < Lanes; ++lane) count += static_cast<unsigned char>(lanes[lane]);
    }
    for (; at < to && *at != '#' && *at != CtrlZ; ++at) count += *at == '\n';
    return count;
}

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

    // Reads every line from offset to the end of the data, and looks at those the pattern may show in.
    void ReadRest(std::int64_t offset) {
        TTextReader reader(path_);
        reader.SeekText(offset);
        while (!reader.Eof()) {
            reader.ReadLine(text_);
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
