#include <gtest/gtest.h>

// A fault an assertion catches is a test failure: the tests are never built without them.
#ifdef NDEBUG
#error "the tests need assert(): configure with FOLIANTA_ASSERTS=ON"
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
