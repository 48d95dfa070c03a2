// The player model: the default profile, restoring a record and writing through to it,
// what an equal value publishes, rewards (a bad entry skipped before anything is granted),
// the developer menu's coins, and setters used before a record is in use.
#include "devtools/game/UaService.h"
#include "engine/log/LogCapture.h"
#include "engine/types/Exceptions.h"
#include "game/flow/Player.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Brimrock::Flow;
using Brimrock::Data::CurrencyVo;
using Brimrock::Data::ECurrencyType;
using Engine::LogCapture;
using Engine::LogType;

namespace {

// Drives one Player through its setters, its rewards and the coin call of the UA service, and
// compares what it publishes with the PlayerVo record behind it. The fixture subscribes to the
// soft currency and to the model's update event, collecting the results in `soft` and `updates`.
// Load puts a record in use and then empties both, so later checks count only what the test's own
// calls caused. The singletons are reset around each test, because the coin call reaches the
// Player through the ServicesHub singleton. The default profile has its own test without the
// fixture.
class PlayerTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The reset has to precede the Player: no test connects it to the UA service, so that link
        // already exists when SetUp ends.
        BrimTest::ResetGameSingletons();
        player = std::make_unique<Player>();
        softSub = player->CurrencySoft()->Subscribe([this](int v) { soft.push_back(v); });
        updateSub = player->OnUpdateModel()->Subscribe([this] { ++updates; });
        // Drops whatever subscribing itself delivered. `updates` is not reset here, so subscribing
        // to OnUpdateModel must not fire the callback.
        soft.clear();
    }
    void TearDown() override
    {
        // Both callbacks write into this fixture, so they are detached before the Player goes.
        softSub->Dispose();
        updateSub->Dispose();
        player.reset();
        BrimTest::ResetGameSingletons();
        EngineTest::TearDown();
    }
    std::shared_ptr<PlayerVo> Load(int softCurrency = 0)
    {
        auto record = std::make_shared<PlayerVo>();
        record->Name = "Ada";
        record->CurrencySoft = softCurrency;
        record->CurrencyHard = 3;
        record->CurrentLevel = 2;
        record->CurrentTutorialStep = 4;
        player->SetLoadedData(record);
        // SetLoadedData publishes the restored currency and announces the model once; neither may
        // leak into a test's own counts.
        soft.clear();
        updates = 0;
        return record;
    }

    std::unique_ptr<Player> player;
    std::vector<int> soft;
    int updates = 0;
    Engine::DisposablePtr softSub;
    Engine::DisposablePtr updateSub;
};

} // namespace

TEST(PlayerSettingTest, ANewProfileTakesNameAndCurrenciesAndStartsAtTheBeginning)
{
    PlayerSetting setting;
    // The places 3, 4, 5 and 6 are non-zero, so copying any of them into the new profile would
    // fail the zero checks below.
    setting.defaultPlayerData = {"Hero", 50, 7, 3, 4, 5, 6};
    const PlayerVo profile = setting.CreateDefaultProfile();
    EXPECT_EQ(profile.Name, "Hero");
    EXPECT_EQ(profile.CurrencySoft, 50);
    EXPECT_EQ(profile.CurrencyHard, 7);
    EXPECT_EQ(profile.CurrentChapter, 0);
    EXPECT_EQ(profile.CurrentLevel, 0);
    EXPECT_EQ(profile.CurrentRoom, 0);
    EXPECT_EQ(profile.CurrentTutorialStep, 0);
    EXPECT_EQ(profile.ToString(), "CurrencySoft: 50, CurrentLevel: 0, CurrentChapter: 0");
}

TEST_F(PlayerTest, ARestoredRecordIsTheOneWrittenThrough)
{
    // The values are positional: name, soft, hard, room, level, chapter, tutorial step.
    auto record = std::make_shared<PlayerVo>(PlayerVo{"Ada", 10, 3, 1, 2, 0, 4});
    player->SetLoadedData(record);
    // Compares shared pointers, so an equal copy would fail: the Player must hold this very record
    // for later setters to write into it.
    EXPECT_EQ(player->DataVo(), record);
    EXPECT_EQ(player->Name()->Value(), "Ada");
    EXPECT_EQ(soft, (std::vector<int>{10}));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(player->CurrentTutorialStep(), 4);

    player->SetCurrencyHard(9);
    player->SetCurrentRoom(2);
    player->SetCurrentLevel(5);
    player->SetCurrentTutorialStep(6);
    player->SetName("Bea");
    EXPECT_EQ(*record, (PlayerVo{"Bea", 10, 9, 2, 5, 0, 6}));
    EXPECT_EQ(player->CurrentLevel(), 5);
    // Only the name and the currencies announce the model.
    EXPECT_EQ(updates, 3);
}

TEST_F(PlayerTest, AnEqualValuePublishesNothingButStillAnnouncesTheModel)
{
    Load(10);
    player->SetCurrencySoft(10);
    EXPECT_TRUE(soft.empty());
    EXPECT_EQ(updates, 1);
    player->SetCurrencySoft(-5);
    EXPECT_EQ(soft, (std::vector<int>{-5})) << "currencies are not clamped";
}

TEST_F(PlayerTest, RewardsAddUpInListOrderAndABadEntryIsSkippedBeforeAnyIsGranted)
{
    auto record = Load(0);
    player->ApplyRewards({{ECurrencyType::Soft, 10}, {ECurrencyType::Soft, 5}});
    // Each entry publishes separately: 0 + 10 = 10, then 10 + 5 = 15. Adding the list up first
    // would publish only 15.
    EXPECT_EQ(soft, (std::vector<int>{10, 15}));
    EXPECT_EQ(record->CurrencySoft, 15);

    LogCapture capture;
    // The index in the message counts from 0, so the middle entry is reward 1. Its neighbours
    // still count: hard 3 + 2 = 5 and soft 15 + 1 = 16.
    player->ApplyRewards({{ECurrencyType::Hard, 2}, {static_cast<ECurrencyType>(0), 100}, {ECurrencyType::Soft, 1}});
    EXPECT_EQ(player->CurrencyHard()->Value(), 5);
    EXPECT_EQ(player->CurrencySoft()->Value(), 16);
    EXPECT_TRUE(capture.Contains(LogType::Error, "reward 1 has the currency type 0, neither Soft nor Hard: skipped"));

    // A single reward has no list to carry on with, so an unknown currency type throws instead of
    // being skipped.
    EXPECT_THROW(player->ApplyReward(CurrencyVo{static_cast<ECurrencyType>(3), 1}), Engine::ArgumentOutOfRangeException);
    EXPECT_EQ(player->CurrencySoft()->Value(), 16);
}

TEST_F(PlayerTest, TheDeveloperMenusCoinsRaiseTheSoftCurrency)
{
    Load(20);
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
    ASSERT_TRUE(ua);
    ua->Data().AddCoins(100);
    // 20 from the record plus 100, published once and written to the record.
    EXPECT_EQ(soft, (std::vector<int>{120}));
    EXPECT_EQ(player->DataVo()->CurrencySoft, 120);

    // The menu adds; it never takes away.
    LogCapture capture;
    ua->Data().AddCoins(-5);
    EXPECT_EQ(player->DataVo()->CurrencySoft, 120);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[Player] The developer menu's add-coins takes an amount from 0; -5 is "
                                                   "refused"));
}

// Sums past either end of an int stay there instead of wrapping round.
TEST_F(PlayerTest, CurrencySumsSaturate)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(SaturatingAdd(kMax - 1, kMax), kMax);
    EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(SaturatingAdd(5, -7), -2);
    // The addend is wider than an int. Cut to its low 32 bits, this one (2^62 - 1) would become
    // -1, so the sum has to be clamped in the wide type.
    EXPECT_EQ(SaturatingAdd(0, std::numeric_limits<long long>::max() / 2), kMax);

    Load(kMax - 10);
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
    ASSERT_TRUE(ua);
    ua->Data().AddCoins(kMax);
    ua->Data().AddCoins(kMax);
    // Soft is already at the top from the first AddCoins and stays there. Hard goes from 3 to the
    // top with the first entry, and the second must not wrap it to a negative value.
    player->ApplyRewards({{ECurrencyType::Soft, 1000}, {ECurrencyType::Hard, kMax}, {ECurrencyType::Hard, kMax}});
    EXPECT_EQ(player->CurrencySoft()->Value(), kMax);
    EXPECT_EQ(player->DataVo()->CurrencySoft, kMax);
    EXPECT_EQ(player->DataVo()->CurrencyHard, kMax);
}

TEST_F(PlayerTest, SettersBeforeTheSavedGameIsLoadedChangeNothingAndWarn)
{
    LogCapture capture;
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
    ua->Data().AddCoins(100);
    player->SetCurrentLevel(3);
    player->ApplyRewards({{ECurrencyType::Hard, 2}});
    EXPECT_FALSE(player->DataVo());
    EXPECT_EQ(player->CurrencySoft()->Value(), 0);
    EXPECT_EQ(player->CurrencyHard()->Value(), 0);
    EXPECT_EQ(player->CurrentLevel(), 0);
    EXPECT_TRUE(soft.empty());
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[Player] SetCurrencySoft(100) before the saved game was loaded: nothing changed"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[Player] SetCurrentLevel(3) before the saved game was loaded"));
    // One warning for each refused change: the coins, the level and the hard currency reward.
    EXPECT_EQ(capture.Count(LogType::Warning), 3u);
}
