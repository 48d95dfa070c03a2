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
    EXPECT_EQ(json["skill"]["$type"], "ContentTest.TestRangedSkill");

    TestHero back;
    Json::ReadContext rctx;
    Json::Read(json, back, rctx);
    ASSERT_TRUE(rctx.Ok()) << rctx.errors.front();
    EXPECT_EQ(back.hp, 3);
    EXPECT_EQ(back.title, "Scout");
    EXPECT_EQ(back.spawn, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(back.curve.Evaluate(1), 2);
    auto backSkill = std::dynamic_pointer_cast<TestRangedSkill>(back.skill);
    ASSERT_TRUE(backSkill);
    EXPECT_FLOAT_EQ(backSkill->range, 9);
    EXPECT_EQ(back.bonusByLevel, hero.bonusByLevel);
}

TEST(Json, TypeMismatchesAreReportedWithTheirPlace)
{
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

// A number that does not fit its field is refused by name and the default is kept, never
// wrapped or converted out of range; members that map to no field are named too.
TEST(Json, NestingPastTheLimitIsRefusedBeforeParsing)
{
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    const std::string deep = std::string(256, '[') + std::string(256, ']');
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
    float radius = NAN;
    EXPECT_FALSE(Json::KeepWithin(ctx, "radius", radius, 0.0f, 10.0f, 0.5f));
    EXPECT_EQ(radius, 0.5f);
    Vector3 size(1, Mathf::Infinity, 1);
    EXPECT_FALSE(Json::KeepWithin(ctx, "size", size, Json::MaxContentExtent, Vector3::one));
    EXPECT_EQ(size, Vector3::one);
    Vector3 fine(10000, -10000, 0);
    EXPECT_TRUE(Json::KeepWithin(ctx, "position", fine, Json::MaxContentExtent, Vector3::zero));
    EXPECT_EQ(fine, Vector3(10000, -10000, 0));
    ASSERT_EQ(ctx.warnings.size(), 3u);
    EXPECT_EQ(ctx.warnings[0], "[Resources] memory.json: waves[2].count: 1e+09 is outside 0..1000; 0 is used");
    EXPECT_EQ(ctx.warnings[1], "[Resources] memory.json: waves[2].radius: NaN is outside 0..10; 0.5 is used");
    EXPECT_EQ(ctx.warnings[2],
              "[Resources] memory.json: waves[2].size: (1, Infinity, 1) is outside +-10000 on an axis; (1, 1, 1) is used");
    EXPECT_EQ(ctx.where, "waves[2]");
}
