#include "framework/common/Assert.h"

#include <gtest/gtest.h>

using namespace Corvel;

namespace AssertTest {
// Exported (not in an anonymous namespace) so the stack trace can name it.
void CheckSomething();
void CheckSomething() { Assert::IsTrue(false); }
} // namespace AssertTest

using AssertTest::CheckSomething;

// Assertions exist in builds without NDEBUG (debug, asan-ubsan) and are left out of the
// others (release, RelWithDebInfo); each test states what its build does and skips in
// the other kind.

TEST(Assertions, WithAssertionsAFailedCheckThrowsItsMessageAndAFilteredStackTrace)
{
    if (!Assert::Enabled) GTEST_SKIP() << "a build without assertions (NDEBUG)";
    try {
        CheckSomething();
        FAIL() << "IsTrue(false) must throw";
    } catch (const AssertionException& e) {
        EXPECT_STREQ(e.what(), "Assertion exception.\nExpected: 'true'\nBut was: 'false'");
        EXPECT_EQ(e.StackTrace().find("Corvel::Assert::"), std::string::npos) << e.StackTrace();
        EXPECT_NE(e.StackTrace().find("CheckSomething"), std::string::npos) << e.StackTrace();
    }
    EXPECT_NO_THROW(Assert::AreEquals(3, 3));
    try {
        Assert::AreEquals(3, 4);
        FAIL();
    } catch (const AssertionException& e) {
        EXPECT_STREQ(e.what(), "Assertion exception.\nExpected: '4'\nBut was: '3'");
    }
    try {
        Assert::Throw();
        FAIL();
    } catch (const AssertionException& e) {
        EXPECT_STREQ(e.what(), "Assertion exception was thrown explicitly.");
    }
    int* none = nullptr;
    EXPECT_THROW(Assert::IsNotNull(none), AssertionException);
    try {
        Assert::IsTrue(false, "own words");
        FAIL();
    } catch (const AssertionException& e) {
        EXPECT_STREQ(e.what(), "own words") << "a given message replaces the default";
    }
}

TEST(Assertions, WithoutAssertionsTheCallsDoNothing)
{
    if (Assert::Enabled) GTEST_SKIP() << "a build with assertions";
    int* none = nullptr;
    int value = 1;
    EXPECT_NO_THROW(CheckSomething());
    EXPECT_NO_THROW(Assert::IsTrue(false));
    EXPECT_NO_THROW(Assert::AreEquals(3, 4));
    EXPECT_NO_THROW(Assert::IsNotNull(none));
    EXPECT_NO_THROW(Assert::IsNull(&value));
    EXPECT_NO_THROW(Assert::Throw("explicit"));
}
