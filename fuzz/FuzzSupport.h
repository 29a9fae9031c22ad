// What the fuzz targets share: a failed check, a private directory for their files, and the tests' whole
// file reads and writes (a write that fails throws, which ends the run as a finding).
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/Files.h"

// A property that does not hold is a finding: libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// A fresh directory for the whole run, removed when the run ends: the targets keep their files there.
inline const std::filesystem::path& PrivateDirectory() {
    static const std::filesystem::path* directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "folianta-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        std::atexit([] { std::filesystem::remove_all(*directory); });
        return new std::filesystem::path(pattern);
    }();
    return *directory;
}

// The path of a file in the private directory.
inline std::string PrivateFile(std::string_view name) {
    return (PrivateDirectory() / name).string();
}
