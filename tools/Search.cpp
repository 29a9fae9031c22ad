#include "tools/Search.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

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
    auto text = std::find(kCodePage852.begin() + ' ', kCodePage852.end(), codePoint);
    if (text != kCodePage852.end()) return static_cast<int>(text - kCodePage852.begin());
    auto control = std::find(kCodePage852.begin(), kCodePage852.begin() + ' ', codePoint);
    return control == kCodePage852.begin() + ' ' ? -1 : static_cast<int>(control - kCodePage852.begin());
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

// Sixteen bytes at once (a GCC and Clang vector); a comparison gives -1 in each lane that holds.
typedef char TBytes16 __attribute__((vector_size(16)));
typedef signed char TMask16 __attribute__((vector_size(16)));

TBytes16 Load16(const char* at) {
    TBytes16 block;
    std::memcpy(&block, at, sizeof block);
    return block;
}

bool AnyLane(TMask16 mask) {
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

class TByteSet {
public:
    void Add(unsigned char byte) {
        if (has_[byte]) return;
        has_[byte] = true;
        list_.push_back(static_cast<char>(byte));
    }
    bool Has(char byte) const { return has_[static_cast<unsigned char>(byte)]; }
    TMask16 In(TBytes16 block) const {
        TMask16 hit{};
        for (char byte : list_) hit |= block == byte;
        return hit;
    }
    std::size_t Weight(const std::array<std::size_t, 256>& counts) const {
        std::size_t weight = 1;
        for (char byte : list_) weight += counts[static_cast<unsigned char>(byte)];
        return weight;
    }

private:
    std::array<bool, 256> has_{};
    std::vector<char> list_;
};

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
        const char* at = from;
        if (single_) {
            for (; at + 16 <= to; at += 16)
                if (AnyLane(pivotBytes_.In(Load16(at)))) break;
        } else {
            for (; at + 17 <= to; at += 16)
                if (AnyLane(pivotBytes_.In(Load16(at)) & nextBytes_.In(Load16(at + 1)))) break;
        }
        for (; at < to; ++at)
            if (pivotBytes_.Has(*at) && (single_ || (at + 1 < to && nextBytes_.Has(at[1])))) return at;
        return to;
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

// A whole plain document in memory, through a read-only mapping of the file.
class TMappedFile {
public:
    explicit TMappedFile(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) RaiseOsError(errno);
        struct stat info;
        int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EACCES;
        size_ = error == 0 ? static_cast<std::size_t>(info.st_size) : 0;
        if (size_ > 0) {
            void* bytes = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (bytes == MAP_FAILED)
                error = errno;
            else
                data_ = static_cast<const char*>(bytes);
        }
        ::close(fd);
        if (error != 0) RaiseOsError(error);
        if (data_ != nullptr) ::madvise(const_cast<char*>(data_), size_, MADV_SEQUENTIAL);
    }
    ~TMappedFile() {
        if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    std::string_view Bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Line feeds in [from, to) up to the first "#" or Ctrl-Z, counted sixteen bytes at a time; at is left
// at that byte, or at to.
std::size_t CountLinesToMark(const char*& at, const char* to) {
    std::size_t count = 0;
    bool mark = false;
    while (!mark && at + 16 <= to) {
        TMask16 lanes{};
        for (int round = 0; round < 255 && at + 16 <= to; ++round, at += 16) {
            TBytes16 block = Load16(at);
            mark = AnyLane((block == '#') | (block == CtrlZ));
            if (mark) break;
            lanes -= block == '\n';
        }
        for (int lane = 0; lane < 16; ++lane) count += static_cast<unsigned char>(lanes[lane]);
    }
    for (; at < to && *at != '#' && *at != CtrlZ; ++at) count += *at == '\n';
    return count;
}

// The plain document looked through for the pattern's pivot bytes. The lines in between are only
// counted, since a line without Ctrl-Z ends exactly at its LF; those that hold a "#" are read, for the
// header rule to tell whether they begin a page. From the first line with a Ctrl-Z on, every line is read
// by the reader's rules.
class TPlainScan {
public:
    TPlainScan(std::string_view bytes, const TSearchPattern& pattern, TLineSearch& lines)
        : begin_(bytes.data()),
          end_(bytes.data() + bytes.size()),
          counted_(begin_),
          plan_(pattern, bytes.substr(0, 1 << 18)),
          pattern_(pattern),
          lines_(lines) {}

    void Run() {
        for (const char* at = begin_; (at = plan_.NextCandidate(at, end_)) != end_;) {
            const char* start = LineStart(at);
            const char* stop = LineEnd(at);
            std::string_view text(start, static_cast<std::size_t>(stop - start));
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            if (!pattern_.MayShowAt(text, static_cast<std::size_t>(at - start), plan_.Pivot())) {
                ++at;
                continue;
            }
            if (!CountTo(start) || std::memchr(start, CtrlZ, static_cast<std::size_t>(stop - start))) {
                ReadRest();
                return;
            }
            ReadLines(stop == end_ ? stop : stop + 1, true);
            at = counted_;
        }
    }

private:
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
            const char* start = LineStart(at);
            if (*at == CtrlZ) {
                counted_ = start;
                return false;
            }
            counted_ = start;
            const char* stop = LineEnd(at);
            if (std::memchr(start, CtrlZ, static_cast<std::size_t>(stop - start))) return false;
            ReadLines(stop == end_ ? stop : stop + 1, false);
        }
    }

    // Reads the lines from counted_ up to the line start to by the reader's rules, and looks at them when
    // check says so or, with filter, when the pattern may show in them.
    void ReadLines(const char* to, bool check, bool filter = false) {
        TTextReader reader(TInMemory{{counted_, static_cast<std::size_t>(to - counted_)}});
        while (!reader.Eof()) {
            reader.ReadLine(text_);
            lines_.Line(text_, check || (filter && plan_.MayShow(text_)));
        }
        counted_ = to;
    }

    void ReadRest() { ReadLines(end_, false, true); }

    const char* begin_;
    const char* end_;
    const char* counted_;  // the start of the first line not yet counted
    TScanPlan plan_;
    const TSearchPattern& pattern_;
    TLineSearch& lines_;
    std::string text_;
};

}  // namespace

std::size_t SearchDocument(const std::string& dataPath, const TSearchPattern& pattern,
                           const TSearchSink& sink, TSearchPath path) {
    TLineSearch lines(pattern, sink);
    if (path == TSearchPath::Fast && !DataFileEncoded(dataPath)) {
        TMappedFile file(dataPath);
        TPlainScan(file.Bytes(), pattern, lines).Run();
        return lines.Found();
    }
    TDocumentLines document(dataPath);
    TDocumentLine line;
    TScanPlan plan(pattern, {});
    bool filter = path == TSearchPath::Fast;
    while (document.Next(line)) lines.Line(line.Text, !filter || plan.MayShow(line.Text));
    return lines.Found();
}
