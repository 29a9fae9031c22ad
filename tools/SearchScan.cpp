#include "tools/SearchScan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "store/FragmentTable.h"
#include "store/PageHeader.h"
#include "store/TextReader.h"

// The loops over the whole document come in two builds, chosen when the program starts: one for
// processors with AVX2, which compare all 32 lanes at once, and one for every x86-64, which takes two
// steps of 16.
#if defined(__x86_64__)
#define WHOLE_DOCUMENT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define WHOLE_DOCUMENT_LOOP
#endif

namespace {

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

// The two loops, each built twice. They have internal linkage: a function built twice must be declared
// so from its first declaration on, which the header's declarations, used inline, are not.
WHOLE_DOCUMENT_LOOP const char* FindPivotInVectors(const char* from, const char* to, const TByteSet& here,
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

WHOLE_DOCUMENT_LOOP const char* FindPairEndInVectors(const char* from, const char* to, const TByteSet& first,
                                                     const TByteSet& second, const TByteSet& alone) {
    const char* at = from;
    TBytes block, after;
    for (; at + Lanes + 1 <= to; at += Lanes) {
        TMask before{}, hit{};
        Load(block, at);
        Load(after, at + 1);
        first.In(block, before);
        second.In(after, hit);
        hit &= before;
        alone.In(after, hit);
        if (int lane = FirstLane(hit); lane < Lanes) return at + 1 + lane;
    }
    for (; at + 1 < to; ++at)
        if ((first.Has(at[0]) && second.Has(at[1])) || alone.Has(at[1])) return at + 1;
    return to;
}

WHOLE_DOCUMENT_LOOP std::size_t CountLinesInVectors(const char*& at, const char* to) {
    std::size_t count = 0;
    bool mark = false;
    // A lane counts up to 255 line feeds, as many as a byte holds.
    constexpr int Rounds = 255;
    while (!mark && at + Lanes <= to) {
        TLaneCounts lanes{};
        for (int round = 0; round < Rounds && at + Lanes <= to; ++round, at += Lanes) {
            TBytes block;
            Load(block, at);
            mark = AnyLane((block == HeaderMark) | (block == CtrlZ));
            if (mark) break;
            // A comparison that holds is all ones: taking it away adds one.
            lanes -= (TLaneCounts)(block == '\n');
        }
        for (int lane = 0; lane < Lanes; ++lane) count += lanes[lane];
    }
    for (; at < to && *at != HeaderMark && *at != CtrlZ; ++at) count += *at == '\n';
    return count;
}

}  // namespace

const char* FindPivot(const char* from, const char* to, const TByteSet& here, const TByteSet* next) {
    return FindPivotInVectors(from, to, here, next);
}

const char* FindPairEnd(const char* from, const char* to, const TByteSet& first, const TByteSet& second,
                        const TByteSet& alone) {
    return FindPairEndInVectors(from, to, first, second, alone);
}

std::size_t CountLinesToMark(const char*& at, const char* to) {
    return CountLinesInVectors(at, to);
}

namespace {

TByteSet BytesWith(const std::array<std::uint64_t, 256>& bits, std::uint64_t bit) {
    TByteSet set;
    for (int byte = 0; byte < 256; ++byte)
        if (bits[static_cast<std::size_t>(byte)] & bit) set.Add(static_cast<unsigned char>(byte));
    return set;
}

}  // namespace

TEncodedScanPlan::TEncodedScanPlan(const TSearchPattern& pattern, std::string_view sample) {
    const std::string& folded = pattern.Folded();
    auto same = [&](char c, std::size_t k) {
        return pattern.Fold()[static_cast<unsigned char>(c)] == static_cast<unsigned char>(folded[k]);
    };
    std::size_t pairs = std::min<std::size_t>(std::max<std::size_t>(folded.size() - 1, 1), 64);
    for (std::size_t k = 0; k < pairs; ++k) {
        std::uint64_t bit = std::uint64_t{1} << k;
        all_ |= bit;
        for (int byte = 0; byte < 256; ++byte) {
            // The text a stored byte gives: its fragment, or itself.
            auto b = static_cast<std::size_t>(byte);
            const char self = static_cast<char>(byte);
            std::string_view text =
                IsCodeByte(static_cast<unsigned char>(byte)) ? ExpansionOf[b] : std::string_view(&self, 1);
            if (folded.size() == 1) {
                for (char c : text)
                    if (same(c, 0)) holds_[b] |= bit;
                continue;
            }
            if (same(text.front(), k + 1) || StartsHiddenStretch(text.front())) starts_[b] |= bit;
            if (same(text.back(), k)) ends_[b] |= bit;
            for (std::size_t i = 0; i + 1 < text.size(); ++i)
                if (same(text[i], k) && same(text[i + 1], k + 1)) holds_[b] |= bit;
        }
    }
    std::array<std::size_t, 256> counts{};
    for (char c : sample) ++counts[static_cast<unsigned char>(c)];
    double best = 0;
    for (std::size_t k = 0; k < pairs; ++k) {
        std::uint64_t bit = std::uint64_t{1} << k;
        TByteSet first = BytesWith(starts_, bit), second = BytesWith(ends_, bit),
                 alone = BytesWith(holds_, bit);
        if (folded.size() > 1) first.Add('\n');
        double cost = static_cast<double>(first.Weight(counts)) * static_cast<double>(second.Weight(counts)) +
                      static_cast<double>(alone.Weight(counts)) * static_cast<double>(sample.size() + 1);
        if (k > 0 && cost >= best) continue;
        best = cost;
        first_ = first;
        second_ = second;
        alone_ = alone;
    }
}

const char* TEncodedScanPlan::NextLine(const char* lineStart, const char* to) const {
    if (lineStart < to && (second_.Has(*lineStart) || alone_.Has(*lineStart))) return lineStart;
    return FindPairEnd(lineStart, to, first_, second_, alone_);
}

bool TEncodedScanPlan::MayShow(const char* start, const char* stop) const {
    std::uint64_t found = 0;
    std::uint64_t before = all_;  // a line's start
    for (const char* at = start; at < stop; ++at) {
        auto byte = static_cast<unsigned char>(*at);
        found |= (before & ends_[byte]) | holds_[byte];
        before = starts_[byte];
    }
    return found == all_;
}
