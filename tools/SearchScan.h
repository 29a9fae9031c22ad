// The search's vector scan of raw bytes: where in a block of a document the pattern may show, and the
// lines counted between those places, 32 bytes at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/SearchPattern.h"

// Thirty-two bytes at once (a GCC and Clang vector); a comparison gives -1 in each lane that holds.
constexpr int Lanes = 32;
typedef char TBytes __attribute__((vector_size(Lanes)));
typedef signed char TMask __attribute__((vector_size(Lanes)));
// A count per lane, which wraps as an unsigned byte does.
typedef unsigned char TLaneCounts __attribute__((vector_size(Lanes)));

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
const char* FindPivot(const char* from, const char* to, const TByteSet& here, const TByteSet* next);

// The first place p in (from, to) whose byte is in second with the byte before it in first, or whose byte
// is in alone; to when there is none.
const char* FindPairEnd(const char* from, const char* to, const TByteSet& first, const TByteSet& second,
                        const TByteSet& alone);

// Line feeds in [from, to) up to the first header mark or Ctrl-Z, counted a vector at a time; at is left
// at that byte, or at to.
std::size_t CountLinesToMark(const char*& at, const char* to);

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
        for (int byte = 0; byte < 256; ++byte)
            if (StartsHiddenStretch(static_cast<char>(byte))) set.Add(static_cast<unsigned char>(byte));
        return set;
    }

    const TSearchPattern& pattern_;
    std::size_t pivot_ = 0;
    bool single_ = false;
    TByteSet pivotBytes_;
    TByteSet nextBytes_;
};

// Where to look for the pattern in the stored bytes of an encoded document, so that only the lines it may
// show in are decoded. A stored line gives its text from its two halves, each read backwards, and every
// byte as itself or as the fragment its code stands for (FragmentTable). Two characters next to each other
// in the text therefore come from one byte, from two bytes next to each other in one half (the later byte
// giving the first character), or from the line's first byte and its last, where the halves meet. Where
// the pattern shows, each of its characters is followed in the text by the next one or by the start of a
// hidden stretch; so for each such pair of neighbours the stored line holds a byte that gives both, or a
// byte that gives the start of the second just before one that ends with the first, or begins with a byte
// that ends with the first. A CR the reader drops may stand between two stored bytes, or at the start of a
// line: as the start of a hidden stretch it counts before any byte, as a line's start does. A pattern of
// one character needs a byte that gives it.
class TEncodedScanPlan {
public:
    // The pair whose bytes are rarest in sample is the one looked for in whole blocks.
    TEncodedScanPlan(const TSearchPattern& pattern, std::string_view sample);

    // A byte of the first line from lineStart on, up to to, that holds the rarest pair; or to.
    const char* NextLine(const char* lineStart, const char* to) const;

    // Whether the stored line [start, stop) holds every pair.
    bool MayShow(const char* start, const char* stop) const;

private:
    // For each byte, a bit for each pair (of the first 64).
    using TPairBits = std::array<std::uint64_t, 256>;

    TPairBits starts_{};  // its text begins with the pair's second character or with a hidden stretch
    TPairBits ends_{};    // its text ends with the pair's first character
    TPairBits holds_{};   // its text holds the pair, or the one character of the pattern
    std::uint64_t all_ = 0;
    // The rarest pair's bytes, for the vector scan; before them, LF, a line's start.
    TByteSet first_;
    TByteSet second_;
    TByteSet alone_;
};
