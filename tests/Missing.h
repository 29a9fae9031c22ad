// A test that cannot run for want of a tool or a privilege. In CI (the environment defines CI) that is a
// failure naming what is missing, since a check that does not run there checks nothing; elsewhere, on a
// developer's machine, a skip that names it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

inline bool InContinuousIntegration() {
    return std::getenv("CI") != nullptr;
}

// A statement that ends the test: FOLIANTA_MISSING("tidy (scripts/deps.sh installs it)");
#define FOLIANTA_MISSING(what)                                             \
    do {                                                                   \
        if (InContinuousIntegration())                                     \
            GTEST_FAIL() << "missing in CI: " << (what);                   \
        else                                                               \
            GTEST_SKIP() << "missing: " << (what) << " (a failure in CI)"; \
    } while (false)
