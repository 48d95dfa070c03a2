// Guid: parsing every accepted form, rejecting bad text, formats, generation and ordering.
#include "engine/math/Guid.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace Engine {
namespace {

// Pins down how Guid turns text into bytes and back, how it generates values and how it sorts.
// Parsing is checked first against one known text and two of its bytes, and the later tests lean
// on it by building values with Parse and comparing them or their ToString output. Each test makes
// its own values, so they can run in any order. The shared text is lower case with dashes, which
// is also what ToString gives by default.
const char* const kText = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(Guid, ParsesEveryAcceptedForm)
{
    const Guid expected = Guid::Parse(kText);
    const std::string forms[] = {
        "0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5B-D9CB-469F-A165-70867728950E",
        "0f8fad5bd9cb469fa16570867728950e",     "{0f8fad5b-d9cb-469f-a165-70867728950e}",
        "(0f8fad5b-d9cb-469f-a165-70867728950e)", "  0f8fad5b-d9cb-469f-a165-70867728950e\n",
    };
    for (const std::string& text : forms) {
        Guid parsed;
        EXPECT_TRUE(Guid::TryParse(text, parsed)) << text;
        EXPECT_EQ(parsed, expected) << text;
    }
    // Bytes follow the text from left to right: the first digit pair, 0f, is byte 0 and the last,
    // 0e, is byte 15. Storing the first group as a little-endian integer would put 5b in byte 0.
    EXPECT_EQ(expected.ToBytes()[0], 0x0f);
    EXPECT_EQ(expected.ToBytes()[15], 0x0e);
}

TEST(Guid, RejectsMalformedText)
{
    const std::string bad[] = {
        "",
        "0f8fad5b-d9cb-469f-a165-70867728950",     // one digit short
        "0f8fad5b-d9cb-469f-a165-70867728950e0",   // one digit long
        "0f8fad5g-d9cb-469f-a165-70867728950e",    // not hex
        "0f8fad5bd-9cb-469f-a165-70867728950e",    // dash in the wrong place
        "0f8fad5b-d9cb-469f-a165_70867728950e",
        "{0f8fad5b-d9cb-469f-a165-70867728950e)",  // mismatched brackets
        "{0f8fad5bd9cb469fa16570867728950e}",      // brackets need the dashed form
        "0f8fad5b-d9cb-469f-a165-7086772895 0e",
        "0x0f8fad5bd9cb469fa16570867728950e",
    };
    for (const std::string& text : bad) {
        Guid parsed;
        EXPECT_FALSE(Guid::TryParse(text, parsed)) << text;
        // Parse and TryParse must agree on the same text, one by throwing and the other by
        // returning false.
        EXPECT_THROW(Guid::Parse(text), std::invalid_argument) << text;
    }
}

TEST(Guid, FormatsInLowerCase)
{
    const Guid g = Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(g.ToString(), kText);
    EXPECT_EQ(g.ToString("D"), kText);
    EXPECT_EQ(g.ToString("N"), "0f8fad5bd9cb469fa16570867728950e");
    EXPECT_EQ(g.ToString("B"), "{0f8fad5b-d9cb-469f-a165-70867728950e}");
    EXPECT_EQ(g.ToString("P"), "(0f8fad5b-d9cb-469f-a165-70867728950e)");
    // An unknown format letter throws instead of falling back to the default form.
    EXPECT_THROW(g.ToString("X"), std::invalid_argument);
    EXPECT_EQ(Guid::Empty.ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Guid(), Guid::Empty);
    EXPECT_TRUE(Guid().IsEmpty());
}

TEST(Guid, NewGuidsAreVersionFourAndDistinct)
{
    std::unordered_set<Guid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Guid g = Guid::NewGuid();
        EXPECT_FALSE(g.IsEmpty());
        const std::string text = g.ToString();
        // The third group starts at index 8 + 1 + 4 + 1 = 14 and its first digit is the version.
        // The fourth starts at 19, where the variant bits 10xx leave only 8, 9, a or b.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(Guid::Parse(text), g);
        seen.insert(g);
    }
    // The set drops duplicates, so a size of 1000 means that no two values were equal.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Guid, OrdersByItsText)
{
    // 7fffffff before 80000000 would fail if the first group were compared as a signed number.
    const std::string sorted[] = {"00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-0000000000ff",
                                  "00000001-0000-0000-0000-000000000000", "7fffffff-0000-0000-0000-000000000000",
                                  "80000000-0000-0000-0000-000000000000", "ffffffff-ffff-ffff-ffff-ffffffffffff"};
    std::set<Guid> ordered;
    for (const std::string& text : sorted) ordered.insert(Guid::Parse(text));
    auto it = ordered.begin();
    for (const std::string& text : sorted) EXPECT_EQ((it++)->ToString(), text);
    EXPECT_LT(Guid::Empty, Guid::Parse(sorted[0]));
}

} // namespace
} // namespace Engine
