// A document in a folder the reader cannot write to (a mounted CD image, an installed package) opens: a
// valid index is only read, and a missing or stale one is built in memory, with the failure to write it
// reported once and no index file left behind.
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "Missing.h"
#include "store/PageIndex.h"

namespace {

namespace fs = std::filesystem;

const std::string Document = "#START\nstart page with a {link\\NEXT}\n#NEXT\nnext page\n";

// How the folder refuses the reader's writes. Root ignores file modes, so it takes either a read-only bind
// mount, as a mounted disc image is, or a reader run as the unprivileged user "nobody" on a folder
// without write permission. Where mounting is refused (a container without the right to mount) the mount
// case takes the second way too, so that the tests run everywhere.
enum class TReadOnly { Mount, Unprivileged };

// The process's own mount namespace, in which mounts stay private to it; made once. Empty when made,
// else why not.
std::string PrivateMountNamespace() {
    static const int error = [] {
        if (unshare(CLONE_NEWNS) != 0) return errno;
        return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
    }();
    return error == 0 ? "" : std::strerror(error);
}

// A read-only bind mount of the folder over itself; empty when made, else why not.
std::string MountReadOnly(const char* path, bool& mounted) {
    if (std::string refused = PrivateMountNamespace(); !refused.empty()) return refused;
    if (mount(path, path, nullptr, MS_BIND, nullptr) != 0) return std::strerror(errno);
    mounted = true;
    if (mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return std::strerror(errno);
    return "";
}

// The exit status of the reader's process when it cannot give up root's rights.
constexpr int CannotDropPrivileges = 77;

// Gives up root's rights for good: the groups, the group and the user of "nobody".
bool BecomeNobody() {
    if (geteuid() != 0) return true;
    const passwd* nobody = getpwnam("nobody");
    return nobody && setgroups(0, nullptr) == 0 &&
           setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) == 0 &&
           setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0;
}

// A reader on the test's folder, with the checks the read-only cases share.
class FolderReader : public ReaderTest {
protected:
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
};

class ReadOnlyFolder : public FolderReader, public testing::WithParamInterface<TReadOnly> {
protected:
    ~ReadOnlyFolder() override {
        if (mounted_) umount2(dir.Path().c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::permissions(dir.Path(), fs::perms::owner_all, ignored);  // for the removal of a user's folder
    }

    // Makes the test's folder read-only for the reader, in the way the test's parameter names.
    void MakeReadOnly() {
        const char* path = dir.Path().c_str();
        if (GetParam() == TReadOnly::Mount) {
            std::string refused = MountReadOnly(path, mounted_);
            if (refused.empty()) {
                ASSERT_FALSE(std::ofstream(dir / "probe")) << "the mounted folder is still writable";
                return;
            }
            std::printf("no read-only mount (%s): the reader runs as an unprivileged user instead\n",
                        refused.c_str());
        }
        unprivileged_ = true;
        // Readable for "nobody", writable for no one but root.
        fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        for (const fs::directory_entry& file : fs::directory_iterator(dir.Path()))
            fs::permissions(file.path(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    // Runs the reader's part of a test: in this process on a mounted folder; otherwise in a child process
    // that first gives up root's rights, whose failures it prints and reports by its exit status.
    void AsReader(const std::function<void()>& read) {
        if (!unprivileged_) return read();
        std::fflush(stdout);
        pid_t child = fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            if (!BecomeNobody()) _exit(CannotDropPrivileges);
            if (std::ofstream(dir / "probe"))
                ADD_FAILURE() << "the folder is still writable for uid " << geteuid();
            else
                read();
            std::fflush(stdout);
            _exit(HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == CannotDropPrivileges)
            FOLIANTA_MISSING(
                "the right to run as the user nobody (setresuid), needed where mounting is refused");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the reader run as an unprivileged user failed (its failures are above), status " << status;
    }

private:
    bool mounted_ = false;
    bool unprivileged_ = false;
};

INSTANTIATE_TEST_SUITE_P(, ReadOnlyFolder, testing::Values(TReadOnly::Mount, TReadOnly::Unprivileged),
                         [](const testing::TestParamInfo<TReadOnly>& info) {
                             return info.param == TReadOnly::Mount ? "Mounted" : "Unprivileged";
                         });

TEST_P(ReadOnlyFolder, AValidIndexIsOnlyRead) {
    WriteIndexFor(Document);
    std::string index = ReadFile(dir / "text.idx");
    ASSERT_NO_FATAL_FAILURE(MakeReadOnly());
    AsReader([&] { StartAndRead({}); });
    EXPECT_EQ(ReadFile(dir / "text.idx"), index);
}

TEST_P(ReadOnlyFolder, WithoutAnIndexThePagesAreFoundInMemory) {
    WriteFile(DocumentPath(), Document);
    ASSERT_NO_FATAL_FAILURE(MakeReadOnly());
    AsReader([&] { StartAndRead({"File access denied."}); });
    EXPECT_FALSE(fs::exists(dir / "text.idx"));
}

TEST_P(ReadOnlyFolder, AStaleIndexIsRebuiltInMemoryAndLeftAsItWas) {
    WriteIndexFor("#OLD\n");
    std::string index = ReadFile(dir / "text.idx");
    WriteFile(DocumentPath(), Document);
    ASSERT_NO_FATAL_FAILURE(MakeReadOnly());
    AsReader([&] { StartAndRead({"File access denied."}); });
    EXPECT_EQ(ReadFile(dir / "text.idx"), index);
}

// The same refusals without a mount, so that they are tried without root's rights too: a folder where
// the index would go refuses the write as a read-only folder does, and a read-only index file is read.
TEST_F(FolderReader, RefusedWritesWithoutAMount) {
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
