// The items of an opened chest: fixed items first, then weighted draws that give every
// non-fixed item exactly its weight's share of the range 1..total.
#include "engine/content/Json.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Random.h"
#include "game/services/data/ChestRecords.h"
#include "tests/support/EngineFixture.h"

#include <map>

using namespace Brimrock::Data;

namespace {

// The fixture holds nothing itself. Each case builds its own table from JSON text through Table,
// so no case depends on what another one drew or on the shipped chest files.
class Chests : public BrimTest::EngineTest {};

// Wraps the item array in the object the record is stored as and reads it through the content
// reader, so member names are checked as well. The checks are EXPECTs because GoogleTest's ASSERTs
// cannot be used in a function that returns a value.
ChestRewardInfo Table(const std::string& itemsJson)
{
    ChestRewardInfo table;
    table.SetName("Data_ChestReward_Infos_Test");
    Engine::Json::Value json;
    std::string error;
    EXPECT_TRUE(Engine::Json::Parse(R"({"chestsRewardInfoItems": )" + itemsJson + "}", json, error)) << error;
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(json, table, ctx);
    EXPECT_TRUE(ctx.Ok());
    return table;
}

// A draw that answers a fixed value and checks the range it was asked for.
ChestRewardInfo::Draw Fixed(int value, int expectedUpper)
{
    // Captured by copy, since the lambda is called after Fixed has returned. The upper bound is
    // exclusive: a total of 4 is asked for as 1 and 5.
    return [=](int lower, int upper) {
        EXPECT_EQ(lower, 1);
        EXPECT_EQ(upper, expectedUpper) << "the whole range 1..total is drawn";
        return value;
    };
}

// Values are dealt from the top down in list order: of 1..4, A with weight 1 owns 4, and B with
// weight 3 owns 3, 2 and 1.
const char* kAB = R"([{"SquadId": "A", "Weight": 1}, {"SquadId": "B", "Weight": 3}])";
// The weights swapped: A owns 4, 3 and 2, which leaves the single value 1 to B.
const char* kBA = R"([{"SquadId": "A", "Weight": 3}, {"SquadId": "B", "Weight": 1}])";

} // namespace

TEST_F(Chests, EachDrawnValueBelongsToOneItem)
{
    struct Case {
        const char* items;
        int r;
        const char* expected;
    } cases[] = {
        {kAB, 4, "A"}, {kAB, 3, "B"}, {kAB, 2, "B"}, {kAB, 1, "B"},
        {kBA, 4, "A"}, {kBA, 3, "A"}, {kBA, 2, "A"}, {kBA, 1, "B"}, // a last item of weight 1 is drawable
    };
    for (const Case& c : cases) {
        const ChestRewardInfo table = Table(c.items);
        // Both tables have a total of 1 + 3 = 4, hence the one expected upper bound of 5.
        const ChestsRewardItem* item = table.DrawItem(Fixed(c.r, 5));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->SquadId, c.expected) << c.items << " r=" << c.r;
    }
}

TEST_F(Chests, SeededDrawsGiveEveryItemItsWeight)
{
    // F's weight of 50 would swamp the others if it were counted. Without it the total is 1 + 0 +
    // 3 + 6 = 10, which gives the shares 0.1, 0.3 and 0.6.
    const ChestRewardInfo table = Table(R"([
        {"SquadId": "F", "Weight": 50, "FixedMarker": true},
        {"SquadId": "A", "Weight": 1}, {"SquadId": "Z", "Weight": 0}, {"SquadId": "B", "Weight": 3},
        {"SquadId": "C", "Weight": 6}])");
    // A fixed seed makes the counts repeat from run to run.
    Engine::Random::InitState(12345);
    std::map<std::string, int> counts;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) ++counts[table.DrawItem()->SquadId];
    EXPECT_EQ(counts.count("F"), 0u) << "a fixed item takes no part in the draw";
    EXPECT_EQ(counts.count("Z"), 0u) << "weight 0 is never drawn";
    const std::map<std::string, double> share = {{"A", 0.1}, {"B", 0.3}, {"C", 0.6}};
    // At 20000 draws the standard deviation of a share is at most about 0.0035, so 0.015 leaves
    // more than four of them. An item that was never drawn reads as 0 and fails.
    for (const auto& [id, p] : share) EXPECT_NEAR(counts[id] / double(draws), p, 0.015) << id;
}

TEST_F(Chests, FixedItemsComeFirstAndTheRestIsDrawn)
{
    // A is the only item to draw, so the result is known without a seed. It is listed first to
    // show that the fixed items still come before it.
    const ChestRewardInfo table = Table(R"([
        {"SquadId": "A", "Weight": 1}, {"SquadId": "F1", "FixedMarker": true},
        {"SquadId": "F2", "FixedMarker": true}, {"SquadId": "F3", "FixedMarker": true}])");
    auto ids = [](const std::vector<ChestsRewardItem>& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item.SquadId);
        return out;
    };
    using Ids = std::vector<std::string>;
    // Three places go to the fixed items and the other two are separate draws, so the same item
    // may come twice.
    EXPECT_EQ(ids(table.GetRewards(5)), (Ids{"F1", "F2", "F3", "A", "A"}));
    EXPECT_EQ(ids(table.GetRewards(2)), (Ids{"F1", "F2"})) << "more fixed items than places";
    EXPECT_TRUE(table.GetRewards(0).empty());
}

TEST_F(Chests, ATableWithNothingToDrawLogsAndGivesNothing)
{
    // F is left out of the draw and Z weighs 0, so the total is 0.
    const ChestRewardInfo table = Table(R"([{"SquadId": "F", "FixedMarker": true}, {"SquadId": "Z", "Weight": 0}])");
    Engine::LogCapture capture;
    EXPECT_EQ(table.DrawItem(), nullptr);
    // F takes the first place and the draw for the second finds nothing, so the list is shorter
    // than asked for.
    EXPECT_EQ(table.GetRewards(2).size(), 1u);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "has no item to draw"));
}

TEST_F(Chests, WhatTheInfoScreenShows)
{
    int min = 0, max = 0, count = 0;
    const ChestRewardInfo cards = Table(R"([{"ChestsRewardType": 0}, {"ChestsRewardType": 2}])");
    EXPECT_FALSE(cards.HasCurrencyMinMax(min, max));
    // The search's starting values are left in the arguments when no currency item exists, so a
    // caller has to go by the returned bool.
    EXPECT_EQ(min, 2147483647);
    EXPECT_EQ(max, 0);
    EXPECT_TRUE(cards.HasCardCount(count));
    EXPECT_EQ(count, 2) << "spells count as cards";

    const ChestRewardInfo money = Table(R"([
        {"ChestsRewardType": 1, "CountMin": 20, "CountMax": 50, "FixedMarker": true},
        {"ChestsRewardType": 1, "CountMin": 5, "CountMax": 30}])");
    // The range spans fixed and drawn items alike: the smaller of 20 and 5, the larger of 50 and
    // 30.
    EXPECT_TRUE(money.HasCurrencyMinMax(min, max));
    EXPECT_EQ(min, 5);
    EXPECT_EQ(max, 50);
    EXPECT_FALSE(money.HasCardCount(count));
}

TEST_F(Chests, TextForms)
{
    ChestsRewardItem item;
    item.ChestsRewardType = ChestsRewardType::Spell;
    item.SpellId = "Heal";
    item.FixedMarker = true;
    // Unset ids keep their label with nothing after it.
    EXPECT_EQ(item.ToString(), "ChestsRewardType: Spell, SquadId: , SpellId: Heal, Currency: , FixedMarker: True");
    ChestInfo chest;
    chest.SetName("Data_Chest_Infos_Wooden");
    chest.openTimeSeconds = 900;
    // No id was set: the record's name serves as its id.
    EXPECT_EQ(chest.ToString(), "Data_Chest_Infos_Wooden, OpenTimeSeconds: 900, Id: Data_Chest_Infos_Wooden");
}
