/*
 * Checks StatisticsManager, which keeps the player's counters and switches in PlayerPrefs: the
 * values of a fresh install, which setters skip an unchanged value, and when the level event
 * fires.
 */
#include "engine/prefs/PlayerPrefs.h"
#include "framework/storage/StatisticsManager.h"
#include "tests/support/EngineFixture.h"

using namespace Corvel;

namespace {
class Statistics : public BrimTest::EngineTest {};
} // namespace

TEST_F(Statistics, FreshInstallDefaults)
{
    // Nothing is stored yet, so these are the built-in defaults; the level counts from 1.
    StatisticsManager s;
    EXPECT_TRUE(s.IsSoundEnabled());
    EXPECT_TRUE(s.IsMusicEnabled());
    EXPECT_TRUE(s.IsVibrationEnabled());
    EXPECT_EQ(s.CurrentLevelNumber(), 1);
    EXPECT_EQ(s.SoftCurrency(), 0);
    EXPECT_EQ(s.CountryCode(), "");
    EXPECT_FALSE(s.IsLocatedInChina());
}

TEST_F(Statistics, TheLevelEventFiresOnlyOnAChange)
{
    StatisticsManager s;
    std::vector<int> heard;
    s.OnCurrentLevelChanged().Connect([&](int level) { heard.push_back(level); });
    // Level 1 is already the default, so this is no change: no event and no write.
    s.SetCurrentLevelNumber(1);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(StatisticsManager::CurrentLevelNumberKey)) << "nothing written";
    s.SetCurrentLevelNumber(4);
    // The repeated 4 isn't announced again.
    s.SetCurrentLevelNumber(4);
    EXPECT_EQ(heard, (std::vector<int>{4}));
}

TEST_F(Statistics, CountersWriteOnlyChangesAndSwitchesAlways)
{
    StatisticsManager s;
    s.SetSoftCurrency(0);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(StatisticsManager::SoftCurrencyKey));
    s.SetSoftCurrency(30);
    EXPECT_EQ(s.SoftCurrency(), 30);
    // Sound is already on by default, yet the switch is written, unlike the unchanged counter
    // above.
    s.SetIsSoundEnabled(true);
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey(StatisticsManager::SettingsSoundState));
    s.SetCountryCode("cn");
    EXPECT_TRUE(s.IsLocatedInChina());
    // A code with the same letters in part, to show that the whole code is compared.
    s.SetCountryCode("ch");
    EXPECT_FALSE(s.IsLocatedInChina());
}
