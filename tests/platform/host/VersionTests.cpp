// Version numbers: parse rules with their argument errors, the order of parts by value
// and then by text, equality of texts, and clones made from the numbers.
#include "engine/types/Exceptions.h"
#include "platform/host/ExtendedVersion.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>

using Corvel::ExtendedVersion;

// Checks how version texts are parsed, ordered, tested for equality and cloned. A text is split at
// its dots, and each part counts both as a number and as the text it was written in. Order looks
// at the number first and at the text only on a tie, so 1.01 and 1.1 hold equal numbers but are
// different versions. Constructors reject bad input by throwing, and a clone is rebuilt from the
// numbers alone, which can change its text.
TEST(ExtendedVersion, PartsCompareByValueThenByTextThenByCount)
{
    struct Order {
        const char* lower;
        const char* higher;
    };
    // The first part that differs decides, and the count matters only when all shared parts are
    // equal: 1.99 is below 2 because 1 < 2, although it has more parts.
    const Order cases[] = {
        {"1.2", "1.10"},  // by value, not as text
        {"1.01", "1.1"},  // same value, '0' before '1'
        {"1.02", "1.2"},
        {"1.2", "1.2 "},  // same value, a text that is a prefix first
        {"1.+2", "1.2"},  // '+' before '2'
        {"1.2", "1.2.0"}, // fewer parts first
        {"1.0", "1.0.0"},
        {"1.99", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " < " + c.higher);
        const ExtendedVersion low(c.lower), high(c.higher);
        // Each pair is compared both ways and through the operators, so that all of them agree on
        // one order.
        EXPECT_EQ(low.CompareTo(high), -1);
        EXPECT_EQ(high.CompareTo(low), 1);
        EXPECT_TRUE(low < high && low <= high && high > low && high >= low);
        EXPECT_FALSE(low == high || low.Equals(high) || high < low);
    }
    const ExtendedVersion a("1.4.2"), b("1.4.2");
    EXPECT_EQ(a.CompareTo(b), 0);
    EXPECT_TRUE(a == b && a <= b && a >= b && !(a < b));
    // Equal versions must have equal hashes to work as keys. The pairs above are not checked for
    // different hashes, since unequal values may share one.
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
}

TEST(ExtendedVersion, TextsThatParseKeepEveryPartAsWritten)
{
    struct Parsed {
        const char* text;
        std::vector<std::int32_t> numbers;
    };
    // Blanks around a part and a leading plus do not disturb its number, so "1. 2 .3" gives 1, 2
    // and 3. 2147483647 is the largest value a 32-bit part can hold.
    const Parsed cases[] = {
        {" 1.2", {1, 2}}, // the leading blank stays in the first part
        {"-0", {0}},      // not negative: kept as "-0"
        {"+1.2", {1, 2}},
        {"1. 2 .3", {1, 2, 3}},
        {"2147483647", {2147483647}},
        {"7", {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ExtendedVersion version(c.text);
        EXPECT_EQ(version.Numbers(), c.numbers);
        // The text comes back exactly as given, blanks and signs included, while Numbers holds
        // only the values.
        EXPECT_EQ(version.ToString(), c.text);
        EXPECT_EQ(version.StringRepresentation(), c.text);
    }
}

TEST(ExtendedVersion, BadTextsRaiseTheArgumentErrorsWithTheirTexts)
{
    struct Bad {
        const char* text;
        std::string message;
        bool outOfRange;
    };
    // A part above the 32-bit limit, such as 2147483648, counts as text that cannot be parsed;
    // only a readable negative number is out of range. An empty part, as in "1..2", leaves nothing
    // to quote before the exclamation mark.
    const Bad cases[] = {
        {"", "Empty version string is not allowed!", false},
        {" \t", "Empty version string is not allowed!", false},
        {"1..2", "Can't parse version !", false},
        {"1.", "Can't parse version !", false},
        {"1.a", "Can't parse version a!", false},
        {"1.2b", "Can't parse version 2b!", false},
        {"+-1", "Can't parse version +-1!", false},
        {"1.2147483648", "Can't parse version 2147483648!", false},
        {"- 1", "Can't parse version - 1!", false},
        {"-1", "Negative version numbers like -1 are not allowed! (Parameter 'subversion')", true},
        {"1.-2", "Negative version numbers like -2 are not allowed! (Parameter 'subversion')", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        try {
            ExtendedVersion version(c.text);
            ADD_FAILURE() << "parsed as " << version.ToString();
        } catch (const Engine::ArgumentOutOfRangeException& e) {
            EXPECT_TRUE(c.outOfRange);
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.ParamName(), "subversion");
        } catch (const Engine::ArgumentException& e) {
            EXPECT_FALSE(c.outOfRange);
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // The cast makes the null a text pointer, which selects the text constructor; a null text is
    // an argument error like an empty one.
    EXPECT_THROW(ExtendedVersion(static_cast<const char*>(nullptr)), Engine::ArgumentException);
}

TEST(ExtendedVersion, FromNumbersAndClones)
{
    const ExtendedVersion made(std::vector<std::int32_t>{1, 4, 2});
    EXPECT_EQ(made.ToString(), "1.4.2");
    EXPECT_TRUE(made == ExtendedVersion("1.4.2"));

    const ExtendedVersion written("1.01");
    // Rebuilt from the numbers 1 and 1, the clone loses the zero of "01". It therefore differs
    // from its source, although their numbers are the same.
    const ExtendedVersion clone = written.Clone();
    EXPECT_EQ(clone.ToString(), "1.1");
    EXPECT_FALSE(clone == written);
    EXPECT_EQ(clone.Numbers(), written.Numbers());

    try {
        // An empty list is refused, so a version has at least one part.
        ExtendedVersion none(std::vector<std::int32_t>{});
        ADD_FAILURE();
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "At least one version number must be specified!");
    }
    try {
        // The list constructor names its own parameter in the error, where the text constructor
        // names 'subversion'.
        ExtendedVersion negative(std::vector<std::int32_t>{1, -3});
        ADD_FAILURE();
    } catch (const Engine::ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "Negative version numbers like -3 are not allowed! (Parameter 'versionNumbers')");
        EXPECT_EQ(e.ParamName(), "versionNumbers");
    }
}

TEST(ExtendedVersion, ComparedWithAnyObject)
{
    const ExtendedVersion version("1.2");
    // An empty std::any plays the part of null; a null version pointer below is ranked the same
    // way.
    EXPECT_EQ(version.CompareTo(std::any()), 1) << "null is below every version";
    EXPECT_EQ(version.CompareTo(std::any(ExtendedVersion("1.10"))), -1);
    const ExtendedVersion* none = nullptr;
    EXPECT_EQ(version.CompareTo(std::any(none)), 1);
    EXPECT_FALSE(version.Equals(std::any()));
    // Equality with a foreign type is simply false, whereas CompareTo throws for the same text
    // because it has no order to give.
    EXPECT_FALSE(version.Equals(std::any(std::string("1.2"))));
    // A pointer to a version is accepted as well as a version held by value.
    EXPECT_TRUE(version.Equals(std::any(&version)));
    try {
        (void)version.CompareTo(std::any(std::string("1.2")));
        ADD_FAILURE() << "a text is not a version";
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Argument must be Modules.Corvel.ExtendedVersion instance!");
    }
}
