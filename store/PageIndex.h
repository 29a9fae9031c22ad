// The page index "text.idx": a 4-byte size of "text.dta" followed by one 16-byte entry per page
// header, each a length byte, eight name bytes, three zero bytes and the 32-bit offset of the page's
// first body line. All integers are signed 32-bit little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/ShortString.h"

inline const std::string DataFileName = "text.dta";
inline const std::string IndexFileName = "text.idx";

constexpr int IndexHeaderSize = 4;
constexpr int IndexEntrySize = 16;

struct TIndexEntry {
    TPageName Name;
    std::int32_t Offset = 0;
    friend bool operator==(const TIndexEntry&, const TIndexEntry&) = default;
};

// Whether "text.dta" is stored encoded: only a plain document begins with "#" (an empty one counts as
// encoded).
bool DataFileEncoded();

// Scans "text.dta", writes "text.idx" anew and fills PageIndex. The index is written to a temporary
// file that replaces "text.idx" only when complete, so a failure leaves the old index or none.
void BuildIndex(std::vector<TIndexEntry>& PageIndex, bool Encoded);

// Reads "text.idx" into PageIndex, or rebuilds it when the size it records is not that of "text.dta".
void LoadIndex(std::vector<TIndexEntry>& PageIndex, bool Encoded);

// The page name a header line gives, or nothing when the line is no header.
bool HeaderName(std::string_view text, TPageName& name);

// Finds pages by name: the first entry of that name in file order, as a linear search would.
class TPageLookup {
public:
    void Rebuild(const std::vector<TIndexEntry>& PageIndex);
    // Index of the first entry with exactly this name, or -1.
    int Find(std::string_view name) const;

private:
    // The slot that holds the entry of that name, or the empty slot where it would go.
    std::size_t slotFor(std::uint64_t packed, std::size_t length) const;

    // An open-addressing table of entry indexes (-1: empty), probed linearly; beside it each entry's
    // name packed into 64 bits, and its length.
    std::vector<std::int32_t> slots_{-1};
    std::vector<std::uint64_t> names_;
    std::vector<std::uint8_t> lengths_;
};
