/*
 * Follows JSON between text, values and records. The parse tests hand over raw text and look at
 * the result, the message and the target value. The read tests fill a TestHero from a value
 * through a ReadContext, which gathers errors and warnings in separate lists, so a test can tell
 * refused content from content that was read with a value replaced. The defaults of TestHero show
 * whether a bad value was kept out.
 */
#include "engine/content/Json.h"
#include "tests/engine/content/TestRecords.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace ContentTest;

TEST(Json, WriteThenReadGivesTheSameRecord)
{
    TestHero hero;
    hero.hp = 3;
    hero.title = "Scout";
    hero.spawn = Vector3(1, 2, 3);
    hero.curve = AnimationCurve::Linear(0, 0, 2, 4);
    auto skill = std::make_shared<TestRangedSkill>();
    skill->range = 9;
    hero.skill = skill;
    hero.bonusByLevel = {{2, 7}};

    Json::Value json;
    Json::WriteContext wctx;
    Json::Write(json, hero, wctx);
    // The field is declared as a pointer to TestSkill, so the type name written beside the data is
    // what lets the read below build a TestRangedSkill again.
    EXPECT_EQ(json["skill"]["$type"], "ContentTest.TestRangedSkill");

    TestHero back;
    Json::ReadContext rctx;
    Json::Read(json, back, rctx);
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    ASSERT_TRUE(rctx.Ok()) << rctx.errors.front();
    EXPECT_EQ(back.hp, 3);
    EXPECT_EQ(back.title, "Scout");
    EXPECT_EQ(back.spawn, Vector3(1, 2, 3));
    // The curve runs straight from value 0 at time 0 to value 4 at time 2, so time 1 gives 2.
    EXPECT_FLOAT_EQ(back.curve.Evaluate(1), 2);
    auto backSkill = std::dynamic_pointer_cast<TestRangedSkill>(back.skill);
    ASSERT_TRUE(backSkill);
    EXPECT_FLOAT_EQ(backSkill->range, 9);
    EXPECT_EQ(back.bonusByLevel, hero.bonusByLevel);
}

TEST(Json, TypeMismatchesAreReportedWithTheirPlace)
{
    // Reading goes on past the first fault: the text in hp and the wrong entry in skills are both
    // reported, in that order.
    Json::Value json = Json::Value::parse(R"({"hp": "many", "skills": [{"$type": "TestWeapon"}]})");
    TestHero hero;
    Json::ReadContext ctx;
    ctx.file = "memory.json";
    Json::Read(json, hero, ctx);
    ASSERT_EQ(ctx.errors.size(), 2u);
    EXPECT_NE(ctx.errors[0].find("hp"), std::string::npos);
    EXPECT_NE(ctx.errors[1].find("skills[0]"), std::string::npos);
    EXPECT_EQ(hero.hp, 10) << "a bad value leaves the default";
}

TEST(Json, ParseErrorsNameLineAndColumn)
{
    Json::Value v;
    std::string error;
    EXPECT_FALSE(Json::Parse("{\n  \"a\": 1,\n  oops\n}", v, error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

// Every error of the JSON package is a false with its message, never an exception: the
// callers (start-up settings, server answers, option files) all rely on that.
TEST(Json, ParseRefusesWhatIsNotOneJsonValueWithoutThrowing)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string text;
        const char* message; // a part of the error
    };
    // Columns count from 1: {"a":1} takes seven characters, so a NUL right behind it is column 8,
    // and a second value after one space starts at column 9. The texts with a NUL need the s
    // suffix, as a plain literal would be cut at its first NUL on becoming a std::string.
    const Case cases[] = {
        {"a number past a double in a list", "[1e999]", "number overflow parsing '1e999' at line 1, column"},
        {"a negative one in an object", R"({"t":-1e400})", "number overflow parsing '-1e400'"},
        {"a huge exponent alone", "123123e100000", "number overflow"},
        {"junk after a NUL after the value", "{\"a\":1}\0junk [[["s, "a NUL byte at line 1, column 8"},
        {"a NUL inside a text", "{\"a\":\"x\0y\"}"s, "a NUL byte at line 1, column 8"},
        {"a NUL on a later line", "{\n\"a\": 1}\n\0"s, "a NUL byte at line 3, column 1"},
        {"text after the value", R"({"a":1} {"b":2})", "line 1, column 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value out = "kept";
        std::string error;
        // Starts as true so that a throw, which skips the assignment, also fails the check for
        // false.
        bool parsed = true;
        EXPECT_NO_THROW(parsed = Json::Parse(c.text, out, error));
        EXPECT_FALSE(parsed);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix of the message.
        EXPECT_EQ(error.rfind("JSON parse error: ", 0), 0u) << error;
        EXPECT_EQ(out, "kept") << "a failed parse leaves the target as it was";
    }
    Json::Value out;
    std::string error;
    // Too large is refused but too small is not: 1e308 still fits a double, and -1e-400 is
    // accepted although it is below what a double can hold.
    EXPECT_TRUE(Json::Parse(R"({"big": 1e308, "small": -1e-400})", out, error)) << error;
    EXPECT_EQ(out["big"], 1e308);
}

// Objects keep the order they were written in at any size, and every member is found by
// name; past a few members the object keeps a name table, which erasing and copying must
// keep right.
TEST(Json, ObjectsOfAnySizeKeepTheirOrderAndFindEveryMember)
{
    for (const int members : {3, 15, 16, 17, 40, 300}) {
        SCOPED_TRACE(members);
        std::string text = "{";
        for (int i = 0; i < members; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
        // The first name again: it keeps its first place and takes the later value.
        text += ",\"k0\":-1}";
        Json::Value v;
        std::string error;
        ASSERT_TRUE(Json::Parse(text, v, error)) << error;
        // With 3 members the text is {"k0":0,"k1":1,"k2":2,"k0":-1}: four entries, yet three
        // members, since the repeated name adds none.
        ASSERT_EQ(v.size(), static_cast<std::size_t>(members));
        int i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) EXPECT_EQ(it.key(), "k" + std::to_string(i));
        EXPECT_EQ(v["k0"], -1);
        // Starts at 1 because k0 now holds -1 and not its index.
        for (i = 1; i < members; ++i) ASSERT_EQ(v.at("k" + std::to_string(i)), i);
        EXPECT_FALSE(v.contains("k" + std::to_string(members)));

        // Erasing keeps the rest in order and findable, also as the object shrinks past
        // the table's threshold.
        Json::Value copy = v;
        // Removes the even numbers, so of k0, k1 and k2 only k1 stays; the walk below therefore
        // starts at 1 and goes up by 2.
        for (i = 0; i < members; i += 2) copy.erase("k" + std::to_string(i));
        i = 1;
        for (auto it = copy.begin(); it != copy.end(); ++it, i += 2) EXPECT_EQ(it.key(), "k" + std::to_string(i));
        for (i = 0; i < members; ++i) EXPECT_EQ(copy.contains("k" + std::to_string(i)), i % 2 == 1) << i;
        copy["new"] = true;
        // The member before the end is the last one, so a name added after the erasures goes to
        // the back and not into a gap.
        EXPECT_EQ((--copy.end()).key(), "new");
        EXPECT_TRUE(copy.contains("new"));
        EXPECT_FALSE(v.contains("new")) << "the copy has its own table";
        EXPECT_EQ(v.size(), static_cast<std::size_t>(members));
    }
}

// A number that does not fit its field is refused by name and the default is kept, never
// wrapped or converted out of range; members that map to no field are named too.
TEST(Json, NestingPastTheLimitIsRefusedBeforeParsing)
{
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // Exactly at the limit: 256 lists inside each other. One more pair around it makes the 257
    // levels of the refused case.
    const std::string deep = std::string(256, '[') + std::string(256, ']');
    // The 1000 brackets in a string leave the depth at 1, and the escaped quote behind them must
    // not be taken for the string's end. The 257 open braces break the grammar at the second one,
    // so getting the nesting message for them shows that the depth is checked first.
    const Case cases[] = {
        {"256 levels", deep, true},
        {"257 levels", "[" + deep + "]", false},
        {"a hundred thousand levels", std::string(100000, '[') + std::string(100000, ']'), false},
        {"brackets inside a string do not count", "[\"" + std::string(1000, '[') + "\\\"\"]", true},
        {"objects count as levels", std::string(257, '{'), false},
    };
    for (const Case& c : cases) {
        Json::Value v;
        std::string error;
        EXPECT_EQ(Json::Parse(c.text, v, error), c.accepted) << c.name << ": " << error;
        if (!c.accepted) {
            EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos) << c.name;
        }
    }
}

TEST(Json, NumbersThatDoNotFitTheirFieldKeepTheDefaultWithAWarning)
{
    struct Case {
        const char* json;
        int hp;          // after the read
        bool warned;
    };
    // The field is a 32-bit int, so 2147483647 is the last value to fit and 2147483648 the first
    // to be refused. 3.0 is whole and passes. "Hp" differs in case from the field and so maps to
    // none. In the refused cases hp stays at 10, the default of TestHero.
    const Case cases[] = {
        {R"({"hp": 42})", 42, false},
        {R"({"hp": 3.0})", 3, false},
        {R"({"hp": -2147483648})", -2147483648, false},
        {R"({"hp": 2147483647})", 2147483647, false},
        {R"({"hp": 2147483648})", 10, true},
        {R"({"hp": 10000000000})", 10, true},
        {R"({"hp": 18446744073709551615})", 10, true},
        {R"({"hp": 1e300})", 10, true},
        {R"({"hp": -1e10})", 10, true},
        {R"({"Hp": 5})", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TestHero hero;
        Json::ReadContext ctx;
        ctx.file = "memory.json";
        Json::Read(Json::Value::parse(c.json), hero, ctx);
        // A number that does not fit is a warning and no error, so the record still counts as
        // read.
        EXPECT_TRUE(ctx.Ok()) << ctx.errors.front();
        EXPECT_EQ(hero.hp, c.hp);
        ASSERT_EQ(ctx.warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_NE(ctx.warnings[0].find("memory.json: "), std::string::npos) << ctx.warnings[0];
        }
    }
}

TEST(Json, KeepWithinRefusesNumbersOutsideTheirRangeByName)
{
    Json::ReadContext ctx;
    ctx.file = "memory.json";
    ctx.where = "waves[2]";
    int count = 1000000000;
    EXPECT_FALSE(Json::KeepWithin(ctx, "count", count, 0, 1000, 0));
    EXPECT_EQ(count, 0);
    // NaN compares false with everything, so a plain test for below the minimum or above the
    // maximum would let it through.
    float radius = NAN;
    EXPECT_FALSE(Json::KeepWithin(ctx, "radius", radius, 0.0f, 10.0f, 0.5f));
    EXPECT_EQ(radius, 0.5f);
    // One bad axis replaces the whole vector: the two good values of 1 are not kept on their own.
    Vector3 size(1, Mathf::Infinity, 1);
    EXPECT_FALSE(Json::KeepWithin(ctx, "size", size, Json::MaxContentExtent, Vector3::one));
    EXPECT_EQ(size, Vector3::one);
    // The limit itself is allowed on both sides, so 10000 and -10000 pass unchanged and add no
    // warning to the three counted below.
    Vector3 fine(10000, -10000, 0);
    EXPECT_TRUE(Json::KeepWithin(ctx, "position", fine, Json::MaxContentExtent, Vector3::zero));
    EXPECT_EQ(fine, Vector3(10000, -10000, 0));
    ASSERT_EQ(ctx.warnings.size(), 3u);
    EXPECT_EQ(ctx.warnings[0], "[Resources] memory.json: waves[2].count: 1e+09 is outside 0..1000; 0 is used");
    EXPECT_EQ(ctx.warnings[1], "[Resources] memory.json: waves[2].radius: NaN is outside 0..10; 0.5 is used");
    EXPECT_EQ(ctx.warnings[2],
              "[Resources] memory.json: waves[2].size: (1, Infinity, 1) is outside +-10000 on an axis; (1, 1, 1) is used");
    // The name is joined to the place only for the message; the context must come back unchanged
    // for the fields read after it.
    EXPECT_EQ(ctx.where, "waves[2]");
}
