// The saved progress of the heroes in the preference "heroes_persistent_data".
#include "engine/content/Json.h"
#include "engine/log/LogCapture.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "game/services/data/CharacterRecords.h"
#include "tests/support/EngineFixture.h"

using namespace Brimrock::Data;
using Corvel::CustomPlayerPrefs;

namespace {
// The fixture is needed because the progress lives in the stored preferences.
class HeroProgress : public BrimTest::EngineTest {};
} // namespace

TEST_F(HeroProgress, RoundTripThroughThePreference)
{
    EXPECT_TRUE(HeroesData::HeroesPersistentData().empty()) << "no preference: no progress";

    // currentTrophiesCount is left unset on purpose: the stored text must still hold it, with its
    // default 0.
    HeroPersistentData knight;
    knight.level = 3;
    knight.currentCardsCount = 7;
    knight.currentRank = 2;
    knight.gadgetsIds = {"shield", "boots"};
    HeroesData::SetItemPersistentData("Knight", knight);

    // The raw preference is parsed here because a round trip alone would also pass if writer and
    // reader agreed on a wrong key name. These checks fix the names that existing saves depend on.
    Engine::Json::Value stored;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(CustomPlayerPrefs::GetString(HeroesData::PersistentDataKey), stored, error));
    const auto& record = stored["Knight"];
    EXPECT_EQ(record["level"], 3);
    EXPECT_EQ(record["currentCardsCount"], 7);
    EXPECT_EQ(record["currentTrophiesCount"], 0);
    EXPECT_EQ(record["currentRank"], 2);
    EXPECT_EQ(record["gadgetsIds"], Engine::Json::Value::array({"shield", "boots"}));

    const HeroPersistentData back = HeroesData::GetItemPersistentData("Knight");
    EXPECT_EQ(back.level, 3);
    EXPECT_EQ(back.gadgetsIds, knight.gadgetsIds);
}

TEST_F(HeroProgress, ANewHeroIsStoredAtOnceAndLevelsAdd)
{
    // Asking for an unknown hero is not a plain read: it also stores a new entry at level 0, which
    // the count on the next line finds.
    EXPECT_EQ(HeroesData::GetItemPersistentData("Mage").level, 0);
    EXPECT_EQ(HeroesData::HeroesPersistentData().count("Mage"), 1u);
    // The second argument is added to the level and does not replace it: 0 + 2 + 2 = 4.
    HeroesData::IncreaseItemUpgradeLevel("Mage", 2);
    HeroesData::IncreaseItemUpgradeLevel("Mage", 2);
    EXPECT_EQ(HeroesData::GetItemPersistentData("Mage").level, 4);
}

TEST_F(HeroProgress, TextThatCannotBeReadIsLoggedAndCountsAsNoProgress)
{
    // The three texts fail at different depths: not JSON, JSON that is not an object, and an
    // object whose only hero has a level of the wrong type. The last one is empty because its
    // single entry is dropped.
    for (const char* text : {"{not json", "[1, 2]", R"({"Knight": {"level": "high"}})"}) {
        SCOPED_TRACE(text);
        CustomPlayerPrefs::SetString(HeroesData::PersistentDataKey, text);
        // A new capture in each pass starts the count at zero, so exactly one error belongs to the
        // one read below.
        Engine::LogCapture capture;
        EXPECT_TRUE(HeroesData::HeroesPersistentData().empty());
        EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u);
        EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "[HeroesData]"));
    }
    // The next write replaces the damaged text.
    HeroesData::IncreaseItemUpgradeLevel("Knight", 1);
    EXPECT_EQ(HeroesData::GetItemPersistentData("Knight").level, 1);
}

TEST_F(HeroProgress, ADamagedEntryDropsOnlyItsHeroAndTheTextIsKept)
{
    const std::string key = HeroesData::PersistentDataKey;
    // The bad entry stands between two good ones, so the read must go on past it to reach Archer.
    const std::string damaged = R"({"Knight": {"level": 4}, "Mage": {"level": "high"}, "Archer": {"level": 2}})";
    CustomPlayerPrefs::SetString(key, damaged);
    Engine::LogCapture capture;
    const HeroesProgress progress = HeroesData::HeroesPersistentData();
    EXPECT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress.at("Knight").level, 4);
    EXPECT_EQ(progress.at("Archer").level, 2);
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u);
    // The message has to name the hero that was dropped, so that the log tells whose progress is
    // gone.
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "\"Mage\""));
    EXPECT_EQ(CustomPlayerPrefs::GetString(key + ".unreadable"), damaged) << "kept before anything rewrites it";

    // The game writes on; reading again keeps one copy, not two.
    HeroesData::IncreaseItemUpgradeLevel("Knight", 1);
    EXPECT_EQ(HeroesData::GetItemPersistentData("Knight").level, 5);
    EXPECT_EQ(HeroesData::GetItemPersistentData("Archer").level, 2);
    EXPECT_EQ(CustomPlayerPrefs::GetString(key + ".unreadable"), damaged);

    // A second, different damage does not overwrite the first copy.
    CustomPlayerPrefs::SetString(key, "{broken");
    EXPECT_TRUE(HeroesData::HeroesPersistentData().empty());
    // The second read meets the same damaged text again. It must recognise the copy it already
    // made, which is why no ".unreadable.2" may exist below.
    EXPECT_TRUE(HeroesData::HeroesPersistentData().empty());
    EXPECT_EQ(CustomPlayerPrefs::GetString(key + ".unreadable"), damaged);
    EXPECT_EQ(CustomPlayerPrefs::GetString(key + ".unreadable.1"), "{broken");
    EXPECT_FALSE(CustomPlayerPrefs::HasKey(key + ".unreadable.2"));
}
