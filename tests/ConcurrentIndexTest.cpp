// Readers and "folianta-tool index" started together on one document without an index: each writes the
// index through a temporary file of its own, so every one shows its page without an error and the index
// left is the one a single build writes, with no temporary file beside it.
//
// FOLIANTA_CONCURRENT_FOLDER names a folder with a "text.dta" of one's choice (a large one, for a
// measurement), FOLIANTA_CONCURRENT_ROUNDS the number of rounds; each round's time goes to standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "store/PageIndex.h"

namespace {

constexpr int Readers = 3;

// A document of many pages, so that the builds overlap.
std::string ManyPages() {
    std::string document;
    for (int page = 0; page < 20000; ++page)
        document += (page == 0 ? std::string("#START") : "#P" + std::to_string(page)) +
                    "\nsome text of the page {on\\P1}\nand a second line\n";
    return document;
}

// A started process that waits until the gate, a pipe, opens: reading from it ends when the parent closes
// its writing end, which the process closes first.
template <class Body>
pid_t StartBehindGate(const int (&gate)[2], Body body) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    close(gate[1]);
    char byte;
    while (read(gate[0], &byte, 1) < 0) {
    }
    _exit(body());
}

int ReaderShowingStart(const std::string& data) {
    THeadlessHost host;
    TForm1 form(host);
    form.Document = DocumentFilesFor(data);
    form.Create();
    bool shown = host.Errors.empty() && form.CurrentPage.Name == "START" && !form.PageLines.empty();
    return shown ? 0 : 1;
}

int ToolIndexing(const std::string& data) {
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    execl(FOLIANTA_TOOL, "folianta-tool", "index", "-d", data.c_str(), static_cast<char*>(nullptr));
    return 127;
}

TEST(ConcurrentIndex, ReadersAndTheToolStartedTogetherEachEndWithTheRightIndex) {
    TTempDir own;
    const char* folder = std::getenv("FOLIANTA_CONCURRENT_FOLDER");
    std::string directory = folder ? folder : own.Path().string();
    std::string data = directory + "/" + DataFileName;
    if (!folder) WriteFile(data, ManyPages());
    const char* roundsSet = std::getenv("FOLIANTA_CONCURRENT_ROUNDS");
    int rounds = roundsSet ? std::atoi(roundsSet) : 5;

    std::vector<TIndexEntry> index;
    BuildIndex(index, DataFileEncoded(data), DocumentFilesFor(data));
    const std::string single = ReadFile(directory + "/" + IndexFileName);
    ASSERT_GT(index.size(), 1u);

    for (int round = 0; round < rounds; ++round) {
        std::filesystem::remove(directory + "/" + IndexFileName);
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> started;
        for (int reader = 0; reader < Readers; ++reader)
            started.push_back(StartBehindGate(gate, [&] { return ReaderShowingStart(data); }));
        started.push_back(StartBehindGate(gate, [&] { return ToolIndexing(data); }));
        auto opened = std::chrono::steady_clock::now();
        close(gate[1]);
        close(gate[0]);
        for (pid_t pid : started) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "round " << round << ": status " << status;
        }
        if (folder)
            std::cout << "round " << round + 1 << ": "
                      << std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count()
                      << " s\n";
        EXPECT_EQ(ReadFile(directory + "/" + IndexFileName), single) << "round " << round;
        EXPECT_EQ(FilesStartingWith(directory, "text.idx."), std::vector<std::string>{}) << "round " << round;
    }
}

}  // namespace
