#include "framework/common/Assert.h"

#include <gtest/gtest.h>

using namespace Corvel;

namespace AssertTest {
// Exported (not in an anonymous namespace) so the stack trace can name it.
void CheckSomething();
void CheckSomething() { Assert::IsTrue(false); }
} // namespace AssertTest

using AssertTest::CheckSomething;

TEST(Assertions, MessagesAndFilteredStackTrace)
{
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
    EXPECT_THROW(Assert::Throw(), AssertionException);
    int* none = nullptr;
    EXPECT_THROW(Assert::IsNotNull(none), AssertionException);
}
