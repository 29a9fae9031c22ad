// A document in a folder the reader cannot write to (a mounted CD image, an installed package) opens: a
// valid index is only read, and a missing or stale one is built in memory, with the failure to write it
// reported once and no index file left behind.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Fixture.h"
#include "store/PageIndex.h"

namespace {

namespace fs = std::filesystem;

const std::string Document = "#START\nstart page with a {link\\NEXT}\n#NEXT\nnext page\n";

// The process's own mount namespace, in which mounts stay private to it; made once.
bool PrivateMountNamespace(std::string& why) {
    static const int error = [] {
        if (unshare(CLONE_NEWNS) != 0) return errno;
        return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
    }();
    why = std::strerror(error);
    return error == 0;
}

class ReadOnlyFolder : public ReaderTest {
protected:
    ~ReadOnlyFolder() override {
        if (mounted_) umount2(dir.Path().c_str(), MNT_DETACH);
    }

    // Makes the test's folder read-only for this process: root ignores file modes, so it takes a
    // read-only bind mount, made in a private mount namespace. Skips where that is not permitted.
    void MakeReadOnly() {
        std::string why;
        if (!PrivateMountNamespace(why)) GTEST_SKIP() << "no private mount namespace: " << why;
        const char* path = dir.Path().c_str();
        ASSERT_EQ(mount(path, path, nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        mounted_ = true;
        ASSERT_EQ(mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        ASSERT_FALSE(std::ofstream(dir / "probe")) << "the folder is still writable";
    }

    // Starts the reader and checks that the start page shows and its link leads on.
    void StartAndRead(const std::vector<std::string>& errors) {
        Start();
        EXPECT_EQ(host.Errors, errors);
        ASSERT_EQ(form->CurrentPage.Name.str(), "START");
        ASSERT_FALSE(form->PageLines.empty());
        EXPECT_EQ(std::string(form->PageLines[0]), "start page with a {link\\NEXT}");
        form->KeyDown(VK_RETURN, 0);
        ASSERT_FALSE(form->PageLines.empty());
        EXPECT_EQ(std::string(form->PageLines[0]), "next page");
        EXPECT_EQ(host.Errors, errors);
        EXPECT_EQ(FilesStartingWith(dir.Path(), "text.idx."), std::vector<std::string>{});
    }

    void WriteIndexFor(const std::string& document) {
        WriteFile(DocumentPath(), document);
        std::vector<TIndexEntry> index;
        BuildIndex(index, false, DocumentFilesFor(DocumentPath()));
    }

private:
    bool mounted_ = false;
};

TEST_F(ReadOnlyFolder, AValidIndexIsOnlyRead) {
    WriteIndexFor(Document);
    std::string index = ReadFile(dir / "text.idx");
    MakeReadOnly();
    if (IsSkipped()) return;
    StartAndRead({});
    EXPECT_EQ(ReadFile(dir / "text.idx"), index);
}

TEST_F(ReadOnlyFolder, WithoutAnIndexThePagesAreFoundInMemory) {
    WriteFile(DocumentPath(), Document);
    MakeReadOnly();
    if (IsSkipped()) return;
    StartAndRead({"File access denied."});
    EXPECT_FALSE(fs::exists(dir / "text.idx"));
}

TEST_F(ReadOnlyFolder, AStaleIndexIsRebuiltInMemoryAndLeftAsItWas) {
    WriteIndexFor("#OLD\n");
    std::string index = ReadFile(dir / "text.idx");
    WriteFile(DocumentPath(), Document);
    MakeReadOnly();
    if (IsSkipped()) return;
    StartAndRead({"File access denied."});
    EXPECT_EQ(ReadFile(dir / "text.idx"), index);
}

// The same refusals without a mount, so that they are tried without root's rights too: a folder where
// the index would go refuses the write as a read-only folder does, and a read-only index file is read.
TEST_F(ReadOnlyFolder, RefusedWritesWithoutAMount) {
    WriteFile(DocumentPath(), Document);
    fs::create_directory(dir / "text.idx");
    Start();
    EXPECT_EQ(host.Errors, std::vector<std::string>{"File access denied."});
    EXPECT_EQ(form->CurrentPage.Name.str(), "START");
    EXPECT_EQ(FilesStartingWith(dir.Path(), "text.idx."), std::vector<std::string>{});
    fs::remove(dir / "text.idx");
    form.reset();
    host.Errors.clear();

    WriteIndexFor(Document);
    fs::permissions(dir / "text.idx", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    StartAndRead({});
}

}  // namespace
