#include "store/PageIndex.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "store/FileIo.h"
#include "store/FileSystem.h"
#include "store/FragmentTable.h"
#include "store/IoError.h"
#include "store/LineText.h"
#include "store/PendingFile.h"
#include "store/TextReader.h"

namespace {

using TEntryBytes = std::array<unsigned char, IndexEntrySize>;

void PutInt32(unsigned char* at, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int32_t GetInt32(const unsigned char* at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

TEntryBytes EncodeEntry(const TIndexEntry& entry) {
    TEntryBytes bytes{};
    bytes[0] = static_cast<unsigned char>(entry.Name.size());
    std::string_view name = entry.Name;
    std::copy(name.begin(), name.end(), bytes.begin() + 1);
    PutInt32(&bytes[12], entry.Offset);
    return bytes;
}

// A damaged index may claim a longer name than the field holds: at most the 8 bytes of the field count.
TIndexEntry DecodeEntry(const unsigned char* bytes) {
    std::size_t length = std::min<std::size_t>(bytes[0], TPageName::MaxLength);
    return {std::string_view(reinterpret_cast<const char*>(bytes + 1), length), GetInt32(bytes + 12)};
}

// An index names the pages of its document: it grants no read access that the document does not grant
// (the index of a private document is private too), whatever the umask or an earlier index allowed.
mode_t IndexModeFor(const std::string& data, const std::string& index) {
    struct stat document;
    mode_t unreadable = stat(data.c_str(), &document) == 0 ? 0444 & ~document.st_mode : 0;
    return ReplacementMode(index) & ~unreadable;
}

// The index written to a temporary file of its own beside it, created exclusively, so that any number of
// writers at once each write their own; renaming it over the index is the only step they share. Every
// failure raises the I/O exception and removes the temporary file.
class TIndexWriter {
public:
    explicit TIndexWriter(const TDocumentFiles& files)
        : file_(files.Index, IndexModeFor(files.Data, files.Index)) {}
    void Write(const unsigned char* bytes, std::size_t count) {
        if (buffer_.size() + count > FlushSize) flush();
        buffer_.insert(buffer_.end(), bytes, bytes + count);
    }
    // Flushes, syncs and closes the file, and renames it over the index.
    void Commit() {
        flush();
        file_.Commit();
    }

private:
    static constexpr std::size_t FlushSize = 1 << 16;

    void flush() {
        file_.Write(std::string_view(reinterpret_cast<const char*>(buffer_.data()), buffer_.size()));
        buffer_.clear();
    }

    TPendingFile file_;
    std::vector<unsigned char> buffer_;
};

class TIndexReader {
public:
    explicit TIndexReader(const std::string& name) { fd_ = OpenRegularFile(name); }
    ~TIndexReader() { close(fd_); }
    std::int64_t Size() const { return Stat().st_size; }
    struct stat Stat() const {
        struct stat info;
        if (fstat(fd_, &info) != 0) RaiseOsError(errno);
        return info;
    }
    // Reads exactly count bytes; a short read fails as a read beyond the end of the file.
    void Read(unsigned char* bytes, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ReadSome(fd_, reinterpret_cast<char*>(bytes + done), count - done);
            if (n < 0) RaiseOsError(errno);
            if (n == 0) throw EInOutError(ioReadBeyondEnd);
            done += static_cast<std::size_t>(n);
        }
    }

private:
    int fd_;
};

void WriteIndex(const std::vector<TIndexEntry>& PageIndex, std::int32_t dataSize,
                const TDocumentFiles& Files) {
    TIndexWriter IndexFile(Files);
    unsigned char header[IndexHeaderSize];
    PutInt32(header, dataSize);
    IndexFile.Write(header, sizeof header);
    for (const TIndexEntry& entry : PageIndex) IndexFile.Write(EncodeEntry(entry).data(), IndexEntrySize);
    IndexFile.Commit();
}

// Reads the page headers from the reader's position to the end of the data into PageIndex, leaving out
// and counting those beyond what the index can address.
TPagesBeyondIndex ScanHeaders(TTextReader& DataFile, bool Encoded, std::vector<TIndexEntry>& PageIndex) {
    TPagesBeyondIndex beyond;
    std::string CurrentLine;
    TPageName name;
    for (;;) {
        DataFile.SkipLinesWithout(HeaderMark);
        if (DataFile.Eof()) break;
        ReadLineText(DataFile, Encoded, CurrentLine, 1 + TPageName::MaxLength);
        if (!HeaderName(CurrentLine, name)) continue;
        std::int64_t offset = DataFile.TextPos();
        if (offset <= MaxIndexOffset)
            PageIndex.push_back({name, static_cast<std::int32_t>(offset)});
        else if (beyond.Count++ == 0)
            beyond.First = name;
    }
    return beyond;
}

// The pages of a large document that lie beyond its index: those whose headers follow the last indexed
// page, read from there.
TPagesBeyondIndex PagesBeyond(const std::vector<TIndexEntry>& PageIndex, bool Encoded,
                              const std::string& dataPath) {
    TTextReader DataFile(dataPath);
    if (DataFile.Version().Size <= MaxIndexOffset) return {};
    if (!PageIndex.empty() && PageIndex.back().Offset > 0) DataFile.SeekText(PageIndex.back().Offset);
    std::vector<TIndexEntry> ignored;
    return ScanHeaders(DataFile, Encoded, ignored);
}

std::string BeyondIndexMessage(const TPagesBeyondIndex& pages) {
    std::string first = "\"" + pages.First.str() + "\"";
    std::string where = " beyond 2 GiB into the document, past what its index can address";
    if (pages.Count == 1) return "Page " + first + " starts" + where;
    return std::to_string(pages.Count) + " pages, from " + first + " on, start" + where;
}

// Reserves room for count elements. Fresh memory costs a page fault on its first touch of every 4 KiB
// page, the bulk of loading a large index; huge pages take one fault for 2 MiB. The kernel is asked for
// them over the room, a hint it may decline.
template <class T>
void ReserveFresh(std::vector<T>& vector, std::size_t count) {
    vector.reserve(count);
    constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
    auto begin = (reinterpret_cast<std::uintptr_t>(vector.data()) + HugePage - 1) & ~(HugePage - 1);
    auto end = reinterpret_cast<std::uintptr_t>(vector.data() + vector.capacity()) & ~(HugePage - 1);
    if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The entries of a block read into their own room, made entries in place. An entry takes 16 bytes in the
// file and in memory, and on a little-endian machine in nearly the same order: the name's bytes, then its
// length, then the offset at byte 12 (tests compare loaded entries with the plain decoding, so a change of
// that order shows). Each entry is then two 64-bit words moved a byte and masked: a name made byte by
// byte in a temporary and copied whole stalls the store, and took most of the loading time.
void DecodeBlockInPlace(TIndexEntry* entries, std::size_t count) {
    static_assert(sizeof(TIndexEntry) == IndexEntrySize && std::is_trivially_copyable_v<TIndexEntry>);
    static_assert(offsetof(TIndexEntry, Offset) == 12 && TPageName::MaxLength == 8);
    auto* bytes = reinterpret_cast<unsigned char*>(entries);
    if (std::endian::native == std::endian::little) {
        // The low bytes of a 64-bit word that hold a name of each length.
        constexpr auto NameMasks = [] {
            std::array<std::uint64_t, 9> masks{};
            for (int length = 1; length <= 8; ++length)
                masks[length] = ~std::uint64_t{0} >> (64 - 8 * length);
            return masks;
        }();
        for (std::size_t k = 0; k < count; ++k, bytes += IndexEntrySize) {
            std::uint64_t low, high;
            std::memcpy(&low, bytes, 8);
            std::memcpy(&high, bytes + 8, 8);
            std::uint64_t length = std::min<std::uint64_t>(low & 0xFF, TPageName::MaxLength);
            std::uint64_t name = ((low >> 8) | (high << 56)) & NameMasks[length];
            std::uint64_t rest = length | (high & 0xFFFFFFFF00000000ull);
            std::memcpy(bytes, &name, 8);
            std::memcpy(bytes + 8, &rest, 8);
        }
    } else {
        for (std::size_t k = 0; k < count; ++k, bytes += IndexEntrySize) {
            TEntryBytes entry;
            std::memcpy(entry.data(), bytes, IndexEntrySize);
            entries[k] = DecodeEntry(entry.data());
        }
    }
}

// Reads count entries a block at a time, each block straight into the entries' room and made entries
// there while it is in the cache; a failure leaves nothing read.
std::vector<TIndexEntry> ReadEntries(TIndexReader& IndexFile, std::size_t count) {
    constexpr std::size_t BlockEntries = 4096;
    std::vector<TIndexEntry> entries;
    ReserveFresh(entries, count);
    while (entries.size() < count) {
        std::size_t first = entries.size(), n = std::min(count - first, BlockEntries);
        entries.resize(first + n);
        IndexFile.Read(reinterpret_cast<unsigned char*>(entries.data() + first), n * IndexEntrySize);
        DecodeBlockInPlace(entries.data() + first, n);
    }
    return entries;
}

// Page names are at most eight bytes, so a name packs into one 64-bit key beside its length.
static_assert(TPageName::MaxLength <= sizeof(std::uint64_t));

std::uint64_t PackedName(std::string_view name) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        bits |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return bits;
}

// A 64-bit mix (the finaliser of MurmurHash3), so that similar names spread over the table.
std::size_t NameHash(std::uint64_t packed, std::size_t length) {
    std::uint64_t h = packed ^ (length * 0x9E3779B97F4A7C15ull);
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::size_t>(h ^ (h >> 33));
}

// A slot's key: the length of a name beside the high bits of its hash (the slot's place comes from the
// low bits), so that a name of another length or hash is passed over without a look at the names.
std::uint32_t SlotKey(std::size_t hash, std::size_t length) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 40 << 8 | length);
}

}  // namespace

// The index scan reads only the lines that hold a "#": a plain header begins with one, and an encoded one
// holds it in the middle, since no code byte stands for text that begins with "#".
static_assert(std::none_of(FragmentTable.begin(), FragmentTable.end(), [](const TFragment& fragment) {
    return fragment.Expansion.starts_with(HeaderMark);
}));

TDocumentFiles DocumentFilesFor(const std::string& dataPath) {
    std::size_t folderEnd = dataPath.rfind('/') + 1;
    if (dataPath.compare(folderEnd, std::string::npos, DataFileName) != 0) return {dataPath, ""};
    return {dataPath, dataPath.substr(0, folderEnd) + IndexFileName};
}

EPagesBeyondIndex::EPagesBeyondIndex(const TPagesBeyondIndex& pages)
    : EInOutError(ioBeyondIndex, BeyondIndexMessage(pages)) {}

bool DataFileEncoded(const std::string& dataPath) {
    TTextReader DataFile(dataPath);
    char first = DataFile.ReadChar();
    return !BeginsPlain(std::string_view(&first, 1));
}

TPagesBeyondIndex ScanPages(std::vector<TIndexEntry>& PageIndex, bool Encoded, const std::string& dataPath) {
    PageIndex.clear();
    TTextReader DataFile(dataPath);
    // Pages take a few kilobytes in practice: room for one per KiB spares the copies of the vector's growth,
    // and the room no page takes is never touched, so it costs no memory.
    PageIndex.reserve(
        static_cast<std::size_t>(std::clamp<std::int64_t>(DataFile.Version().Size, 0, MaxIndexOffset)) /
        1024);
    return ScanHeaders(DataFile, Encoded, PageIndex);
}

TPagesBeyondIndex ScanPages(std::vector<TIndexEntry>& PageIndex, bool Encoded, TInMemory document) {
    PageIndex.clear();
    TTextReader DataFile(document);
    return ScanHeaders(DataFile, Encoded, PageIndex);
}

void BuildIndex(std::vector<TIndexEntry>& PageIndex, bool Encoded, const TDocumentFiles& Files) {
    PageIndex.clear();
    std::int32_t dataSize = DataFileSize(Files.Data);
    TPagesBeyondIndex beyond = ScanPages(PageIndex, Encoded, Files.Data);
    if (!Files.Index.empty()) {
        try {
            WriteIndex(PageIndex, dataSize, Files);
        } catch (const EInOutError& e) {
            throw EIndexNotWritten(e.ErrorCode);
        }
    }
    if (beyond.Count > 0) throw EPagesBeyondIndex(beyond);
}

void LoadIndex(std::vector<TIndexEntry>& PageIndex, bool Encoded, const TDocumentFiles& Files) {
    if (!Files.Index.empty()) {
        TIndexReader IndexFile(Files.Index);
        unsigned char header[IndexHeaderSize];
        IndexFile.Read(header, sizeof header);
        std::int32_t dataSize = DataFileSize(Files.Data);
        std::int64_t count = (IndexFile.Size() - IndexHeaderSize) / IndexEntrySize;
        // An index older than its document may describe an edit that kept the size: it is stale too.
        TFileVersion data = FileVersionOf(Files.Data);
        struct stat index = IndexFile.Stat();
        bool older = static_cast<std::int64_t>(index.st_mtim.tv_sec) * 1000000000 + index.st_mtim.tv_nsec <
                     data.ModifiedNs;
        // Every page takes at least one byte of "text.dta", so an index of more entries is damaged. It is
        // built anew rather than read: a sparse file could make it of any size.
        if (GetInt32(header) == dataSize && !older && count <= static_cast<std::uint32_t>(dataSize)) {
            PageIndex = ReadEntries(IndexFile, static_cast<std::size_t>(count));
            TPagesBeyondIndex beyond = PagesBeyond(PageIndex, Encoded, Files.Data);
            if (beyond.Count > 0) throw EPagesBeyondIndex(beyond);
            return;
        }
    }
    BuildIndex(PageIndex, Encoded, Files);
}

void TPageLookup::Rebuild(const std::vector<TIndexEntry>& PageIndex) {
    Attach(PageIndex);
    buildTable();
}

void TPageLookup::Attach(const std::vector<TIndexEntry>& PageIndex) {
    attached_ = &PageIndex;
    searched_ = false;
    slots_.clear();
    names_.clear();
}

int TPageLookup::Find(std::string_view name) const {
    if (name.size() > TPageName::MaxLength) return -1;
    if (slots_.empty()) {
        if (attached_ == nullptr) return -1;
        if (!searched_) {
            searched_ = true;
            auto found = std::find_if(attached_->begin(), attached_->end(),
                                      [&](const TIndexEntry& entry) { return entry.Name == name; });
            return found == attached_->end() ? -1 : static_cast<int>(found - attached_->begin());
        }
        buildTable();
    }
    std::uint64_t packed = PackedName(name);
    std::size_t hash = NameHash(packed, name.size());
    return static_cast<int>(slots_[slotFor(packed, hash, SlotKey(hash, name.size()))].Entry) - 1;
}

// At most half the slots are taken, so that probe runs stay short and an empty slot always exists. The
// slots of a large index lie far apart in memory: each is fetched some entries ahead of its insertion.
// The table is never empty once built, and the attached index is then no longer read.
void TPageLookup::buildTable() const {
    const std::vector<TIndexEntry>& PageIndex = *attached_;
    constexpr std::size_t FetchAhead = 16;
    std::size_t count = PageIndex.size();
    std::size_t size = std::bit_ceil(2 * count);
    ReserveFresh(slots_, size);
    slots_.assign(size, {});
    ReserveFresh(names_, count);
    for (const TIndexEntry& entry : PageIndex) names_.push_back(PackedName(entry.Name));
    std::size_t mask = size - 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + FetchAhead < count)
            __builtin_prefetch(
                &slots_[NameHash(names_[i + FetchAhead], PageIndex[i + FetchAhead].Name.size()) & mask]);
        std::size_t length = PageIndex[i].Name.size(), hash = NameHash(names_[i], length);
        std::uint32_t key = SlotKey(hash, length);
        TSlot& slot = slots_[slotFor(names_[i], hash, key)];
        if (slot.Entry == 0) slot = {key, static_cast<std::uint32_t>(i + 1)};
    }
}

std::size_t TPageLookup::slotFor(std::uint64_t packed, std::size_t hash, std::uint32_t key) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const TSlot& at = slots_[slot];
        if (at.Entry == 0 || (at.Key == key && names_[at.Entry - 1] == packed)) return slot;
    }
}
