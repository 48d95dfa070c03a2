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
