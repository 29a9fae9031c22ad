// A deadline for a test's reading code that could loop or block for ever (a FIFO, a device, an endless or
// a cut line): the body runs in a child process, which is killed when it overruns, so that a hang is a
// failure that names the test instead of a unit program that never ends.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

// Runs body in a child with a deadline. The child reports its own failures as they occur and exits with
// 1 after any. What the body changes in memory stays in the child; what it writes to files remains.
template <class TBody>
void RunBounded(std::string_view what, std::chrono::seconds limit, TBody&& body) {
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    int ended[2];  // the child holds the write end: it closes when the child ends
    ASSERT_EQ(pipe2(ended, O_CLOEXEC), 0);
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ended[0]);
        // The test's failures so far are the parent's: the child exits with 1 only for its own.
        const testing::TestResult& result = *test.result();
        int before = result.total_part_count();
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "exception of an unknown type";
        }
        bool failed = false;
        for (int i = before; i < result.total_part_count(); ++i)
            failed |= result.GetTestPartResult(i).failed();
        std::fflush(nullptr);
        _exit(failed ? 1 : 0);
    }
    close(ended[1]);
    auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd end{ended[0], POLLIN, 0};
    int ready;
    do {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = poll(&end, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    close(ended[0]);
    if (ready <= 0) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::string name = std::string(test.test_suite_name()) + "." + test.name() + ", " + std::string(what);
    if (ready < 0)
        ADD_FAILURE() << name << ": cannot wait for its end, stopped";
    else if (ready == 0)
        ADD_FAILURE() << name << ": did not end within " << limit.count() << " s, stopped";
    else if (WIFSIGNALED(status))
        ADD_FAILURE() << name << ": ended by signal " << WTERMSIG(status);
    else if (WEXITSTATUS(status) != 0)
        ADD_FAILURE() << name << ": failed (the failures above)";
}
