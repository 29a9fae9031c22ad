#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "Fixture.h"
#include "store/IoError.h"
#include "store/PageIndex.h"

namespace {

std::string Int32Bytes(std::int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
    return bytes;
}

std::string EntryBytes(const std::string& name, std::int32_t offset, int lengthByte = -1) {
    std::string entry(16, '\0');
    entry[0] = static_cast<char>(lengthByte < 0 ? name.size() : lengthByte);
    entry.replace(1, name.size(), name);
    entry.replace(12, 4, Int32Bytes(offset));
    return entry;
}

// A document "text.dta" and its index in a directory of their own.
class PageIndex : public testing::Test {
protected:
    std::string ErrorOf(void (*operation)(std::vector<TIndexEntry>&, bool, const TDocumentFiles&)) {
        std::vector<TIndexEntry> index;
        try {
            operation(index, false, files);
        } catch (const EInOutError& e) {
            return e.what();
        }
        return "no error";
    }

    TTempDir dir;
    const TDocumentFiles files = DocumentFilesFor(dir / DataFileName);
};

// Line ends of every kind, Ctrl-Z inside lines, a 10-character name, a duplicate name and a last
// header without terminator.
const std::string Document =
    "#START Title\r\n"  // 0..13
    "line1\n"           // 14..19
    "#B\n"              // 20..22
    "x\ry\n"            // 23..26
    "#ABCDEFGHIJ\n"     // 27..38
    "#START\n"          // 39..45
    "q\x1ar\n"          // 46..49
    "#C\x1aignored\n"   // 50..60
    "#\n"               // 61..62
    "#LAST";            // 63..67

TEST_F(PageIndex, BuildWritesTheIndexByteForByte) {
    WriteFile(files.Data, Document);
    std::vector<TIndexEntry> index;
    BuildIndex(index, false, files);
    std::string expected = Int32Bytes(68) + EntryBytes("START", 14) + EntryBytes("B", 23) +
                           EntryBytes("ABCDEFGH", 39) + EntryBytes("START", 46) + EntryBytes("C", 61) +
                           EntryBytes("", 63) + EntryBytes("LAST", 68);
    EXPECT_EQ(ReadFile(dir / "text.idx"), expected);
    ASSERT_EQ(index.size(), 7u);
    EXPECT_EQ(index[2], (TIndexEntry{"ABCDEFGH", 39}));
    EXPECT_EQ(FilesStartingWith(dir.Path(), "text.idx."), std::vector<std::string>{});
}

TEST_F(PageIndex, CtrlZAtLineStartEndsIndexingAndLastHeaderWithTerminator) {
    WriteFile(files.Data, "#A\nbody\n#Z\n\x1a#HIDDEN\n");
    std::vector<TIndexEntry> index;
    BuildIndex(index, false, files);
    EXPECT_EQ(ReadFile(files.Index), Int32Bytes(20) + EntryBytes("A", 3) + EntryBytes("Z", 11));
}

TEST_F(PageIndex, EmptyDocumentGivesSizeOnly) {
    WriteFile(files.Data, "");
    std::vector<TIndexEntry> index;
    BuildIndex(index, false, files);
    EXPECT_EQ(ReadFile(files.Index), Int32Bytes(0));
}

TEST_F(PageIndex, LoadRebuildsOnlyWhenTheSizeDiffers) {
    WriteFile(files.Data, "#A\nx\n#B\n");
    std::vector<TIndexEntry> index;
    BuildIndex(index, false, files);

    WriteFile(files.Data, "#A\ny\n#C\n");  // same size, not newer than the index: the old entries stay
    std::filesystem::last_write_time(files.Data, std::filesystem::last_write_time(files.Index));
    LoadIndex(index, false, files);
    EXPECT_EQ(index.back(), (TIndexEntry{"B", 8}));

    WriteFile(files.Data, "#A\nxy\n#C\n");  // one byte more: rebuilt
    LoadIndex(index, false, files);
    EXPECT_EQ(index.back(), (TIndexEntry{"C", 9}));
    EXPECT_EQ(ReadFile(files.Index).substr(0, 4), Int32Bytes(9));

    WriteFile(files.Data, "#D\nz\n");  // shorter than the index says: rebuilt as well
    LoadIndex(index, false, files);
    EXPECT_EQ(index, (std::vector<TIndexEntry>{{"D", 3}}));
    EXPECT_EQ(ReadFile(files.Index).substr(0, 4), Int32Bytes(5));
}

TEST_F(PageIndex, LoadIgnoresTrailingPartialEntry) {
    WriteFile(files.Data, "12345");
    WriteFile(files.Index,
              Int32Bytes(5) + EntryBytes("A", 1) + EntryBytes("B", 2) + EntryBytes("C", 3) + "xxxxx");
    std::vector<TIndexEntry> index;
    LoadIndex(index, false, files);
    EXPECT_EQ(index, (std::vector<TIndexEntry>{{"A", 1}, {"B", 2}, {"C", 3}}));
}

TEST_F(PageIndex, LoadTakesAtMostEightNameBytesOfADamagedEntry) {
    WriteFile(files.Data, "12345");
    WriteFile(files.Index, Int32Bytes(5) + EntryBytes("ABCDEFGH", 1, 9) + EntryBytes("IJKLMNOP", 2, 255));
    std::vector<TIndexEntry> index;
    LoadIndex(index, false, files);
    EXPECT_EQ(index, (std::vector<TIndexEntry>{{"ABCDEFGH", 1}, {"IJKLMNOP", 2}}));
}

// Entries over several read blocks: names of every length with other bytes after them in the name field
// and in the three zero bytes, damaged lengths, offsets of every sign.
TEST_F(PageIndex, LoadTakesEachNameByItsLengthOverManyBlocks) {
    constexpr int Count = 10000;
    WriteFile(files.Data, std::string(Count, 'x'));
    std::string bytes = Int32Bytes(Count);
    std::vector<TIndexEntry> expected;
    for (int i = 0; i < Count; ++i) {
        std::string field = "\xff" + std::to_string(i * 7919) + "ABCDEFGHIJ";
        int length = i % 11;
        std::int32_t offset = (i - 3000) * 104729;
        std::string entry = EntryBytes(field.substr(0, 11), offset, length);
        bytes += entry;
        expected.push_back({TPageName(field.substr(0, std::min(length, 8))), offset});
    }
    WriteFile(files.Index, bytes);
    std::vector<TIndexEntry> index;
    LoadIndex(index, false, files);
    EXPECT_EQ(index, expected);
}

TEST_F(PageIndex, FailuresNameTheirCause) {
    EXPECT_EQ(ErrorOf(BuildIndex), "File not found");
    EXPECT_FALSE(std::filesystem::exists(files.Index));

    WriteFile(files.Data, "#A\n");
    WriteFile(files.Index, "abc");
    EXPECT_EQ(ErrorOf(LoadIndex), "Read beyond end of file");
}

TEST_F(PageIndex, AFailedBuildKeepsTheOldIndexAndLeavesNoTemporaryFile) {
    WriteFile(files.Data, "#A\n");
    std::vector<TIndexEntry> index;
    BuildIndex(index, false, files);
    std::string old = ReadFile(files.Index);

    WriteFile(files.Data, "#A\n#B\n");
    {
        TFileSizeLimit full(0);
        EXPECT_EQ(ErrorOf(BuildIndex), "Disk full");
    }
    EXPECT_EQ(ReadFile(files.Index), old);
    EXPECT_EQ(FilesStartingWith(dir.Path(), "text.idx."), std::vector<std::string>{});

    // The scan succeeded, so the pages are known even though the index file could not be written.
    TFileSizeLimit full(0);
    try {
        BuildIndex(index, false, files);
        ADD_FAILURE() << "the write to a full disk succeeded";
    } catch (const EIndexNotWritten& e) {
        EXPECT_STREQ(e.what(), "Disk full");
    }
    EXPECT_EQ(index, (std::vector<TIndexEntry>{{"A", 3}, {"B", 6}}));
}

// Only "text.dta" is paired with an index file; any other document keeps its index in memory, and building
// it writes nothing.
TEST_F(PageIndex, OnlyTextDtaHasAnIndexFile) {
    struct TPairing {
        std::string Data, Index;
    };
    for (const TPairing& pairing : std::vector<TPairing>{{"text.dta", "text.idx"},
                                                         {"dir/text.dta", "dir/text.idx"},
                                                         {"/a/b/text.dta", "/a/b/text.idx"},
                                                         {"new.dta", ""},
                                                         {"dir/TEXT.DTA", ""},
                                                         {"text.dta/new.dta", ""},
                                                         {"text.dta.bak", ""}}) {
        TDocumentFiles paired = DocumentFilesFor(pairing.Data);
        EXPECT_EQ(paired.Data, pairing.Data);
        EXPECT_EQ(paired.Index, pairing.Index) << pairing.Data;
    }
    WriteFile(dir / "new.dta", "#A\n#B\n");
    std::vector<TIndexEntry> index;
    BuildIndex(index, false, DocumentFilesFor(dir / "new.dta"));
    LoadIndex(index, false, DocumentFilesFor(dir / "new.dta"));
    EXPECT_EQ(index, (std::vector<TIndexEntry>{{"A", 3}, {"B", 6}}));
    EXPECT_EQ(FilesStartingWith(dir.Path(), ""), std::vector<std::string>{"new.dta"});
}

// An index of the right size that is older than its document may describe an edit that kept the size:
// it is rebuilt. One as new as its document is read.
TEST_F(PageIndex, AnIndexOlderThanItsDocumentIsRebuilt) {
    WriteFile(files.Data, "#A\nx\n#B\n");
    std::vector<TIndexEntry> index;
    BuildIndex(index, false, files);
    WriteFile(files.Data, "#A\n#C\nx\n");
    auto built = std::filesystem::last_write_time(files.Index);
    std::filesystem::last_write_time(files.Data, built);
    LoadIndex(index, false, files);
    EXPECT_EQ(index.back(), (TIndexEntry{"B", 8}));

    std::filesystem::last_write_time(files.Data, built + std::chrono::seconds(1));
    LoadIndex(index, false, files);
    EXPECT_EQ(index.back(), (TIndexEntry{"C", 6}));
    EXPECT_EQ(ReadFile(files.Index), Int32Bytes(8) + EntryBytes("A", 3) + EntryBytes("C", 6));
}

TEST(PageLookup, FindsTheFirstEntryOfANameExactly) {
    std::vector<TIndexEntry> index{{"A", 1}, {"START", 2}, {"B", 3}, {"START", 4}};
    TPageLookup lookup;
    lookup.Rebuild(index);
    EXPECT_EQ(lookup.Find("START"), 1);
    EXPECT_EQ(lookup.Find("start"), -1);
    EXPECT_EQ(lookup.Find("B"), 2);
    EXPECT_EQ(lookup.Find(""), -1);
}

// Names that differ only in length, in a trailing zero byte or in their high bytes, many duplicates, and
// enough entries to collide: each name finds its first entry.
TEST(PageLookup, AgreesWithAMapOfFirstEntriesOnManyNames) {
    std::mt19937 random(8);
    std::vector<TIndexEntry> index;
    std::map<std::string, int> first;
    for (int i = 0; i < 20000; ++i) {
        std::string name(random() % 9, '\0');
        for (char& c : name) c = "A\0\xff#Z"[random() % 5];
        index.push_back({TPageName(name), i});
        first.try_emplace(name, i);
    }
    TPageLookup lookup;
    lookup.Rebuild(index);
    for (const auto& [name, entry] : first) ASSERT_EQ(lookup.Find(name), entry);
    EXPECT_EQ(lookup.Find("AAAAAAAAA"), -1);
}

// The first Find of an attached lookup searches the index in file order and later ones ask the table a
// rebuilt lookup asks at once: each gives the first entry of a name, on no pages, one page, and duplicates of
// names that differ in one byte or in length.
TEST(PageLookup, TheFirstFindAndLaterOnesAgree) {
    const std::vector<std::vector<TIndexEntry>> indexes{
        {},
        {{"START", 5}},
        {{"ABCDEFGH", 1}, {"ABCDEFG", 2}, {"ABCDEFGH", 3}, {"", 4}, {"ABCDEFGI", 5}, {"ABCDEFG", 6}},
    };
    for (const auto& index : indexes) {
        for (std::string_view name : {"START", "ABCDEFGH", "ABCDEFG", "ABCDEFGI", "", "ABCDEFGHI", "A"}) {
            auto plain = std::find_if(index.begin(), index.end(),
                                      [&](const TIndexEntry& entry) { return entry.Name == name; });
            int expected =
                plain == index.end() || name.size() > 8 ? -1 : static_cast<int>(plain - index.begin());
            TPageLookup attached, built;
            attached.Attach(index);
            built.Rebuild(index);
            EXPECT_EQ(attached.Find(name), expected) << name;
            EXPECT_EQ(attached.Find(name), expected) << name;
            EXPECT_EQ(built.Find(name), expected) << name;
        }
    }
    EXPECT_EQ(TPageLookup().Find("START"), -1);
}

}  // namespace
