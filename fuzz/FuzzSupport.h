// What the fuzz targets share: a failed check, a private working directory and quick file writes.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// A property that does not hold is a finding: libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// Makes a fresh directory the current one for the whole run and removes it when the run ends. Corpus
// and artifact paths given to the target must therefore be absolute.
inline void EnterPrivateDirectory() {
    static const std::filesystem::path* directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "folianta-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        std::filesystem::current_path(pattern);
        std::atexit([] { std::filesystem::remove_all(*directory); });
        return new std::filesystem::path(pattern);
    }();
}

inline void WriteBytes(const char* name, std::string_view bytes) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(fd);
}
