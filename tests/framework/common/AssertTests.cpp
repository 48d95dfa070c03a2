#include "framework/common/Assert.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Corvel;

namespace AssertTest {
// Exported (not in an anonymous namespace) so the stack trace can name it.
void CheckSomething();
void CheckSomething() { Assert::IsTrue(false); }
} // namespace AssertTest

using AssertTest::CheckSomething;

// Assertions exist in builds without NDEBUG (debug, asan-ubsan) and are left out of the
// others (release, RelWithDebInfo); the next two tests each state what their build does
// and skip in the other kind, the table of messages below checks both kinds.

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

namespace {

struct Named {
    std::string ToString() const { return "Named(7)"; }
};

} // namespace

TEST(Assertions, DefaultTextsAndGivenMessages)
{
    auto named = std::make_shared<Named>();
    std::shared_ptr<Named> none;
    struct Case {
        const char* what;
        std::function<void()> check;
        const char* message;
    };
    const Case cases[] = {
        {"IsNull", [&] { Assert::IsNull(named); }, "Assertion exception.\nExpected: 'null'\nBut was: 'Named(7)'"},
        {"IsNotNull", [&] { Assert::IsNotNull(none); }, "Assertion exception.\nExpected: 'not null'\nBut was: 'null'"},
        {"AreEquals", [] { Assert::AreEquals(2, 3); }, "Assertion exception.\nExpected: '3'\nBut was: '2'"},
        {"Throw", [] { Assert::Throw(); }, "Assertion exception was thrown explicitly."},
        {"IsTrue with a message", [] { Assert::IsTrue(false, "the deck is empty"); }, "the deck is empty"},
        {"Throw with a message", [] { Assert::Throw("unreachable"); }, "unreachable"},
    };
    for (const auto& c : cases) {
        if (!Assert::Enabled) {
            // A build with NDEBUG leaves the checks out: none of the failing calls may throw.
            EXPECT_NO_THROW(c.check()) << c.what;
            continue;
        }
        try {
            c.check();
            ADD_FAILURE() << c.what << " did not throw";
        } catch (const AssertionException& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    EXPECT_NO_THROW(Assert::IsNull(none));
    EXPECT_NO_THROW(Assert::IsNotNull(named));
    EXPECT_NO_THROW(Assert::IsTrue(true));
}
