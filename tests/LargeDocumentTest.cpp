// Documents past 2 GiB, made as sparse files so that they take no room: the index's 32-bit offsets reach
// only the pages that start before 2 GiB, and the others are named, never cut to a wrong offset.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Fixture.h"
#include "store/PageIndex.h"

namespace {

void Put(int fd, std::int64_t at, const std::string& bytes) {
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
}

// START at the beginning; NEAR, whose body starts at the last offset the index can hold; FAR and LAST
// right after it. The hole between reads as NUL bytes.
void WriteSparseDocument(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    Put(fd, 0, "#START\nstart\n");
    Put(fd, MaxIndexOffset - 7, "\n#NEAR\nnear\n#FAR\nfar\n#LAST\n");
    close(fd);
}

const std::string BeyondMessage =
    "2 pages, from \"FAR\" on, start beyond 2 GiB into the document, past what its index can address";

class LargeDocument : public ReaderTest {
protected:
    void SetUp() override { WriteSparseDocument(DocumentPath()); }

    // The tool run in the document's folder: its exit status, and its standard output and error.
    std::tuple<int, std::string, std::string> Tool(const std::string& arguments) {
        std::string command = "cd '" + dir.Path().string() + "' && '" FOLIANTA_TOOL "' " + arguments + " >'" +
                              dir / "out" + "' 2>'" + dir / "err" + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out"), ReadFile(dir / "err")};
    }
};

TEST_F(LargeDocument, PagesBeyondTheIndexAreLeftOutAndCounted) {
    std::vector<TIndexEntry> index;
    TPagesBeyondIndex beyond = ScanPages(index, false, DocumentPath());
    EXPECT_EQ(index,
              (std::vector<TIndexEntry>{{"START", 7}, {"NEAR", static_cast<std::int32_t>(MaxIndexOffset)}}));
    EXPECT_EQ(beyond.Count, 2u);
    EXPECT_EQ(beyond.First, "FAR");

    // Built or loaded, the index holds the same pages and says the same; its size field is the low 32 bits.
    for (auto operation : {BuildIndex, LoadIndex}) {
        index.clear();
        try {
            operation(index, false, DocumentFilesFor(DocumentPath()));
            ADD_FAILURE() << "no word of the pages beyond the index";
        } catch (const EPagesBeyondIndex& e) {
            EXPECT_EQ(e.what(), BeyondMessage);
        }
        EXPECT_EQ(index.size(), 2u);
    }
    EXPECT_EQ(ReadFile(dir / "text.idx").substr(0, 4), std::string("\x13\0\0\x80", 4));
}

// The reader says it once, after the start page, and shows every page the index holds; a page beyond it
// shows empty, never another page's text.
TEST_F(LargeDocument, TheReaderSaysSoOnceAndShowsNoWrongPage) {
    Start();
    EXPECT_EQ(host.Errors, std::vector<std::string>{BeyondMessage + "."});
    ASSERT_FALSE(form->PageLines.empty());
    EXPECT_EQ(std::string(form->PageLines[0]), "start");
    form->LoadPage("NEAR");
    ASSERT_FALSE(form->PageLines.empty());
    EXPECT_EQ(std::string(form->PageLines[0]), "near");
    form->LoadPage("FAR");
    EXPECT_TRUE(form->PageLines.empty());
    EXPECT_EQ(host.Errors.size(), 1u);
}

TEST_F(LargeDocument, TheToolsSayWhichPagesLieBeyond) {
    auto [status, output, errors] = Tool("index");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "2\n");
    EXPECT_EQ(errors, "folianta-tool: text.dta: " + BeyondMessage + "\n");

    std::tie(status, output, errors) = Tool("check");
    EXPECT_EQ(status, 1);
    EXPECT_NE((output + errors)
                  .find("text.dta:6:1: error: page FAR and the pages after it (2 in all) start beyond 2 GiB"),
              std::string::npos)
        << output << errors;
}

}  // namespace
