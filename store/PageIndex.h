// The page index "text.idx": a 4-byte size of "text.dta" followed by one 16-byte entry per page
// header, each a length byte, eight name bytes, three zero bytes and the 32-bit offset of the page's
// first body line. All integers are signed 32-bit little-endian.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/IoError.h"
#include "store/PageHeader.h"
#include "store/ShortString.h"
#include "store/TextReader.h"

inline const std::string DataFileName = "text.dta";
inline const std::string IndexFileName = "text.idx";

// The files of one document: its text, and the index kept beside it in the same folder. An index file
// describes only the document beside it named DataFileName; a document of another name has its index
// kept in memory only, and Index is empty.
struct TDocumentFiles {
    std::string Data;
    std::string Index;
};

// The files of the document at dataPath: the one place that pairs a document with its index, for the
// reader and the tools alike.
TDocumentFiles DocumentFilesFor(const std::string& dataPath);

constexpr int IndexHeaderSize = 4;
constexpr int IndexEntrySize = 16;

struct TIndexEntry {
    TPageName Name;
    std::int32_t Offset = 0;
    friend bool operator==(const TIndexEntry&, const TIndexEntry&) = default;
};

// Whether the document is stored encoded: only a plain document begins with "#" (an empty one counts as
// encoded).
bool DataFileEncoded(const std::string& dataPath);

// The index format's offsets are 32-bit signed: a page whose first body line starts further into the
// document than that cannot be indexed. Such pages are left out of the index, never cut or wrapped, so
// that every page the index gives is the page of that name; they are counted here instead.
constexpr std::int64_t MaxIndexOffset = INT32_MAX;

struct TPagesBeyondIndex {
    std::uint64_t Count = 0;
    TPageName First;  // the first of them in file order
};

// Scans the document for its page headers and fills PageIndex with them, in file order; writes nothing.
// Returns the pages left out for lying beyond MaxIndexOffset.
TPagesBeyondIndex ScanPages(std::vector<TIndexEntry>& PageIndex, bool Encoded, const std::string& dataPath);
// The same of a document held in memory.
TPagesBeyondIndex ScanPages(std::vector<TIndexEntry>& PageIndex, bool Encoded, TInMemory document);

// The index could not be written (a read-only folder, a full disk): the scan succeeded and PageIndex
// holds every page all the same, so the document can be read without its index file.
class EIndexNotWritten : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// Pages lie beyond what the index can address: PageIndex holds every other page all the same.
class EPagesBeyondIndex : public EInOutError {
public:
    explicit EPagesBeyondIndex(const TPagesBeyondIndex& pages);
};

// Scans the document, writes its index anew and fills PageIndex. The index is written to a temporary
// file of this writer's own, created exclusively beside it, that replaces the index only when complete:
// a failure leaves the old index or none, and writers started together each end with a whole index.
// Without an index file (Files.Index empty) nothing is written. After PageIndex is filled, a failure to
// write raises EIndexNotWritten, and otherwise pages beyond the index raise EPagesBeyondIndex.
void BuildIndex(std::vector<TIndexEntry>& PageIndex, bool Encoded, const TDocumentFiles& Files);

// Reads the index into PageIndex, or rebuilds it when it is stale: when the size it records is not the
// document's, or the index is older than the document. The index is only read, so a valid one opens in a
// read-only folder; writing is needed only to rebuild it. The pages of a document past MaxIndexOffset
// that the index cannot hold raise EPagesBeyondIndex after PageIndex is filled, as BuildIndex does.
void LoadIndex(std::vector<TIndexEntry>& PageIndex, bool Encoded, const TDocumentFiles& Files);

// Finds pages by name: the first entry of that name in file order, as a linear search would. Not safe to
// call from two threads at once.
class TPageLookup {
public:
    // Builds the lookup's table of PageIndex, which it keeps nothing of.
    void Rebuild(const std::vector<TIndexEntry>& PageIndex);
    // Finds in PageIndex itself, which must stay alive and unchanged until the next Attach or Rebuild.
    // The first Find searches it in file order, and the table is built on the second: a reader that
    // starts on a large document looks up one page before it shows the first, and a linear search of
    // its index costs far less than the table's build.
    void Attach(const std::vector<TIndexEntry>& PageIndex);
    // Index of the first entry with exactly this name, or -1.
    int Find(std::string_view name) const;

private:
    // The key of an entry's name (its length and hash), and 1 + the entry's index: an empty slot is all
    // zeros.
    struct TSlot {
        std::uint32_t Key = 0;
        std::uint32_t Entry = 0;
    };

    void buildTable() const;
    // The slot that holds the entry of that name, or the empty slot where it would go.
    std::size_t slotFor(std::uint64_t packed, std::size_t hash, std::uint32_t key) const;

    const std::vector<TIndexEntry>* attached_ = nullptr;  // the index the table is yet to be built of
    mutable bool searched_ = false;                       // a Find has searched it
    // An open-addressing table of entry indexes, probed linearly; beside it each entry's name packed
    // into 64 bits. Empty until built.
    mutable std::vector<TSlot> slots_;
    mutable std::vector<std::uint64_t> names_;
};
