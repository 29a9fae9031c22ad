#include "tools/SearchScan.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

std::size_t CountLinesToMark(const char*& at, const char* to) {
    return CountLinesInVectors(at, to);
}
