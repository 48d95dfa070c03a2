// Shared entry point of every test executable.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The fixtures read the game's content from $BRIM_CONTENT_DIR (ctest sets it) or from
    // ./content; without either every content test would fail on its own, far from the cause.
    if (!::testing::GTEST_FLAG(list_tests) && !std::getenv("BRIM_CONTENT_DIR") &&
        !std::filesystem::is_directory("content/Resources")) {
        std::fprintf(stderr, "%s: BRIM_CONTENT_DIR is not set and ./content/Resources does not exist: set it to the "
                             "repository's content folder or run the tests through ctest\n",
                     argc > 0 ? argv[0] : "test");
        return 1;
    }
    return RUN_ALL_TESTS();
}
