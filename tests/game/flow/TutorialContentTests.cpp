// The tutorial as the content ships it: the step lists with what each kind needs of its
// info, the analytics names, the cards the steps hand out, and the first location of the
// first chapter, whose rooms hold the scripted waves the gameplay steps ask for.
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/content/Resources.h"
#include "engine/log/LogCapture.h"
#include "game/level/map/BlockyLevelData.h"
#include "game/services/analytics/TutorialStepNumberMapper.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/data/ShopRecords.h"
#include "game/combat/records/Spells.h"
#include "game/combat/records/Squads.h"
#include "game/services/data/TuningRecords.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Brimrock;

namespace {

// What the first parameter of a step has to name. None is a demand too: such a step may have no
// parameters at all.
enum class Card { None, Squad, Spell };

// One row per step, matched to the content by position, so moving a step in the content means
// moving its row here.
struct KindNeeds {
    const char* internalId;
    int dialogs;
    // Turns the dialog count from an exact number into a minimum.
    bool orMore;
    Card card;
};

// In the order the steps are built to follow one another.
const std::vector<KindNeeds> kGameplay = {
    {"Initial", 0, false, Card::None},         {"MoveJoystick", 1, false, Card::Squad},
    {"KillDummy", 1, false, Card::None},       {"NextRoom", 1, false, Card::None},
    {"FirstBattle", 1, false, Card::None},     {"ManaFill", 1, false, Card::None},
    {"SecondSquad", 2, false, Card::Squad},    {"SecondSquadShowOff", 1, false, Card::None},
    {"BossMinions", 1, true, Card::None},      {"Meteorite", 3, false, Card::Spell},
    {"Shaman", 3, false, Card::Squad},         {"BossFight", 2, false, Card::None},
};
const std::vector<KindNeeds> kMeta = {
    {"FirstChest", 1, false, Card::None},
    {"CharacterUpgrade", 4, false, Card::None},
    {"NextAdventure", 3, false, Card::None},
    {"NewHero", 1, false, Card::None},
};

class TutorialContentTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        // The data hub is one shared instance, so it is reset before and after each test to keep
        // loaded data from passing between tests.
        EngineTest::SetUp();
        Data::DataHub::ResetForTests();
        settings = Engine::Resources::Load<Data::TutorialSettings>("TutorialSettings");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use settings
        // without checking it again.
        ASSERT_TRUE(settings);
    }
    void TearDown() override
    {
        Data::DataHub::ResetForTests();
        EngineTest::TearDown();
    }

    static bool IsSquad(const std::string& id)
    {
        auto squads = Data::DataHub::Instance().Squads();
        // Missing squad data gives false instead of a null access, so the caller reports the card
        // as no squad.
        return squads && squads->GetCardById(id);
    }
    static bool IsSpell(const std::string& id)
    {
        auto spells = Data::DataHub::Instance().Spell();
        if (!spells) return false;
        const auto& list = spells->SpellsList();
        // Null entries in the list are skipped; the id has to match exactly.
        return std::any_of(list.begin(), list.end(), [&](const auto& spell) { return spell && spell->Id() == id; });
    }

    // Compares steps with needs index by index. A failed ASSERT leaves only this helper, so the
    // calling test goes on to its next check.
    void ExpectSteps(const std::vector<Data::TutorialStepInfo>& steps, const std::vector<KindNeeds>& needs)
    {
        // Has to stop here on a mismatch, since the loop uses the same index for both lists.
        ASSERT_EQ(steps.size(), needs.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Data::TutorialStepInfo& step = steps[i];
            const KindNeeds& need = needs[i];
            // Names the position and the id in every message, as a shifted list fails at many
            // steps at once.
            const std::string at = "step " + std::to_string(i) + " " + step.internalId;
            EXPECT_EQ(step.internalId, need.internalId) << at;
            const int dialogs = static_cast<int>(step.dialogsInfo.size());
            if (need.orMore) {
                EXPECT_GE(dialogs, need.dialogs) << at;
            } else {
                EXPECT_EQ(dialogs, need.dialogs) << at;
            }
            for (const Data::TutorialStepDialogInfo& dialog : step.dialogsInfo) {
                EXPECT_TRUE(dialog.showBubble) << at;
                EXPECT_TRUE(dialog.character == Data::TutorialCharacterType::Babulya ||
                            dialog.character == Data::TutorialCharacterType::Demon)
                    << at;
                // An empty page list would pass the loop below without checking anything.
                ASSERT_FALSE(dialog.pages.empty()) << at;
                for (const std::string& page : dialog.pages) {
                    EXPECT_FALSE(page.empty()) << at;
                    // The view's texts go through composite formatting.
                    EXPECT_EQ(page.find_first_of("{}"), std::string::npos) << at << ": " << page;
                }
            }
            // Only the first parameter is looked at. The check for an empty list avoids reading
            // past its end and lets a missing card fail in the switch below.
            const std::string card = step.parameters.empty() ? std::string() : step.parameters[0];
            switch (need.card) {
            case Card::None: EXPECT_TRUE(step.parameters.empty()) << at; break;
            case Card::Squad: EXPECT_TRUE(IsSquad(card)) << at << ": '" << card << "' is no squad card"; break;
            case Card::Spell: EXPECT_TRUE(IsSpell(card)) << at << ": '" << card << "' is no spell"; break;
            }
        }
    }

    std::shared_ptr<Data::TutorialSettings> settings;
};

TEST_F(TutorialContentTest, EachStepHasTheKindTheDialogsAndTheCardItsPlaceNeeds)
{
    EXPECT_TRUE(settings->TutorialEnabled);
    ExpectSteps(settings->GameplayTutorialSteps, kGameplay);
    ExpectSteps(settings->MetaTutorialSteps, kMeta);

    // The squads come one by one: the three picks name three different cards.
    std::set<std::string> squads;
    // Meteorite also has a parameter, but it names a spell, so the IsSquad filter leaves it out.
    // The set drops repeats: picks A, B, A would give 2 and fail.
    for (const auto& step : settings->GameplayTutorialSteps)
        if (!step.parameters.empty() && IsSquad(step.parameters[0])) squads.insert(step.parameters[0]);
    EXPECT_EQ(squads.size(), 3u);
}

TEST_F(TutorialContentTest, EveryAnalyticsNameIsEmptyOrANumberedStepAndNoneIsSentTwice)
{
    // Opened before the first lookup, because the last check searches it for errors the mapper
    // logs on the way.
    Engine::LogCapture capture;
    std::map<std::string, int> sent;
    auto note = [&](const std::string& name, const std::string& at) {
        // Empty names are neither looked up nor counted, so several steps may go without one.
        if (name.empty()) return;
        EXPECT_GT(Services::Analytics::TutorialStepNumberMapper::GetStepNumber(name), 0) << at << ": " << name;
        ++sent[name];
    };
    // Both lists feed the same map, so a name used once in gameplay and once in meta counts 2 and
    // fails.
    for (const auto* list : {&settings->GameplayTutorialSteps, &settings->MetaTutorialSteps}) {
        for (const Data::TutorialStepInfo& step : *list) {
            note(step.analyticsId, step.internalId);
            for (const auto& dialog : step.dialogsInfo) note(dialog.analyticsId, step.internalId + " dialog");
        }
    }
    for (const auto& [name, count] : sent) EXPECT_EQ(count, 1) << name;
    EXPECT_FALSE(capture.Contains(Engine::LogType::Error, Services::Analytics::TutorialStepNumberMapper::MissingStepMessage));
}

// What the gameplay steps ask of each room of the tutorial's battle: the number of scripted
// waves and, per wave, the enemy kind mask it must draw from (0: any).
struct RoomNeeds {
    // Compared both with the size of the room's map and with the level size of its spawn pattern.
    Data::RoomSize kind;
    // The length is a requirement as well: the pattern must have exactly this many waves.
    std::vector<int> waveMasks;
};

TEST_F(TutorialContentTest, TheFirstLocationHoldsTheScriptedWavesOfTheGameplaySteps)
{
    auto chapters = Data::DataHub::Instance().Chapter();
    ASSERT_TRUE(chapters && !chapters->GetAdventureLocations().empty());
    const auto& first = chapters->GetAdventureLocations().front();
    // The first location is the tutorial's battle, so a second one has to exist for players who
    // skip it.
    ASSERT_TRUE(first && first->Locations().size() >= 2) << "a player without the tutorial starts on level 1";
    const Data::LocationPtr location = first->Locations().front();
    ASSERT_TRUE(location);
    auto spawns = Data::DataHub::Instance().SpawnsData();
    auto enemies = Data::DataHub::Instance().Enemies();
    ASSERT_TRUE(spawns && enemies);

    const int dummy = static_cast<int>(Data::EnemyType::TutorialDummy);
    const int boss = static_cast<int>(Data::EnemyType::StumpTutorialBoss);
    // Indexed from 0 here, while the messages and the map lookup count rooms from 1.
    const std::vector<RoomNeeds> rooms = {
        {Data::RoomSize::TutorialLocation_Room1, {dummy}},     // KillDummy: wave 0
        {Data::RoomSize::TutorialLocation_Room2, {0, 0, 0}},   // FirstBattle 0, ManaFill 1, SecondSquadShowOff 2
        {Data::RoomSize::TutorialLocation_Room3, {0, 0, 0}},   // BossMinions 0-2
        {Data::RoomSize::TutorialLocation_Room4, {0, 0, boss}}, // Shaman 0, BossFight 1 and the boss
    };
    ASSERT_EQ(location->LevelsCount(), static_cast<int>(rooms.size()));
    std::map<int, std::vector<Data::SpawnWave>> wavesOfRoom;
    for (std::size_t room = 0; room < rooms.size(); ++room) {
        const std::string at = "room " + std::to_string(room + 1);
        // The map lookup takes the room number from 1, while the pattern's room range below is
        // compared with the index from 0. The first room asks for maps of 1 but has to lie in a
        // range that includes 0.
        const std::vector<std::string> maps = location->GetPreinstalledMaps(static_cast<int>(room) + 1);
        // A single map leaves nothing to choose, so the room is the same in every game.
        ASSERT_EQ(maps.size(), 1u) << at;
        auto map = Level::BlockyLevelData::LoadRoom(maps[0]);
        ASSERT_TRUE(map) << at;
        EXPECT_EQ(map->Size(), rooms[room].kind) << at << ": " << maps[0];

        std::vector<Data::SpawnPatternPtr> patterns;
        // Disabled patterns and those for other room sizes don't count. Exactly one has to remain,
        // as a second would make the waves depend on a draw.
        for (const auto& pattern : spawns->spawnPatterns)
            if (pattern && pattern->enabled && pattern->levelSize == rooms[room].kind) patterns.push_back(pattern);
        ASSERT_EQ(patterns.size(), 1u) << at << ": one pattern, whatever the draw";
        const Data::SpawnPattern& pattern = *patterns[0];
        EXPECT_TRUE(pattern.minRoomNumber <= static_cast<int>(room) && static_cast<int>(room) <= pattern.maxRoomNumber) << at;
        EXPECT_TRUE(pattern.SpecialSpawnWaves.empty()) << at;
        // One queue, for the same reason as one pattern: the steps ask for waves by their index.
        ASSERT_EQ(pattern.WavesQueues.size(), 1u) << at;
        const std::vector<Data::SpawnWave>& waves = pattern.WavesQueues[0].SpawnWaves;
        // Stops on a mismatch, since the loop reads waveMasks with the index of the wave.
        ASSERT_EQ(waves.size(), rooms[room].waveMasks.size()) << at;
        for (std::size_t w = 0; w < waves.size(); ++w) {
            const std::string wave = at + " wave " + std::to_string(w);
            // Nothing comes before the step asks for it, and each wave comes once.
            EXPECT_TRUE(waves[w].startByEvent) << wave;
            EXPECT_LE(waves[w].repeatTimes, 0) << wave;
            EXPECT_GT(waves[w].count, 0) << wave;
            // A 0 in the table above means this test accepts any mask, but a 0 in the content
            // itself is refused.
            EXPECT_NE(waves[w].mobTypes, 0) << wave << ": a mask of 0 draws every kind";
            if (rooms[room].waveMasks[w] != 0) {
                // Equality, not a bit test: a boss wave whose mask also held another kind would
                // fail.
                EXPECT_EQ(waves[w].mobTypes, rooms[room].waveMasks[w]) << wave;
            }
            // The location turns the mask into enemy ids. An empty result would leave the wave
            // with nothing to spawn, and the mana sums below need at least one id.
            const std::vector<std::string> ids = location->GetMobsIdsByTypesMask(waves[w].mobTypes);
            ASSERT_FALSE(ids.empty()) << wave;
            // Every id the mask can yield needs an info path, because the mana sums load each
            // enemy's info through it.
            for (const std::string& id : ids) EXPECT_TRUE(enemies->infoPathsByIdes.ContainsKey(id)) << wave << ": " << id;
        }
        // Kept for the mana checks after the loop, which compare waves across the room.
        wavesOfRoom[static_cast<int>(room)] = waves;
    }
    EXPECT_EQ(wavesOfRoom[0][0].count, 1) << "one dummy";

    // SecondSquad waits for the bar to fill in the second room: waves 0 and 1 fill it, wave 0
    // alone must not (its fill would open a plain spell offer during FirstBattle).
    auto mana = [&](const Data::SpawnWave& wave) {
        float sum = 0.0f;
        const std::vector<std::string> ids = location->GetMobsIdsByTypesMask(wave.mobTypes);
        float least = 1e9f;
        for (const std::string& id : ids) {
            auto info = Engine::Resources::Load<Data::EnemyInfo>(enemies->GetInfoPath(id));
            // An enemy whose info fails to load counts as 0, which brings the whole wave down to
            // 0.
            least = std::min(least, info ? info->UltimateProgress() * info->ManaDropRate() : 0.0f);
        }
        sum = least * static_cast<float>(wave.count);
        return sum;
    };
    auto locations = Data::DataHub::Instance().Locations();
    ASSERT_TRUE(locations);
    // The argument is the room's index from 0, so 1 is the second room, the same index as in
    // wavesOfRoom.
    const float full = locations->GetMaxManaForRoom(1);
    // With a bar of 100, waves worth 60 and 50 would pass: 60 stays below it and 110 fills it.
    EXPECT_LT(mana(wavesOfRoom[1][0]), full);
    EXPECT_GE(mana(wavesOfRoom[1][0]) + mana(wavesOfRoom[1][1]), full);
    // Wave 2 is fought with the bar emptied by the pick: it must not open an offer of its own.
    EXPECT_LT(mana(wavesOfRoom[1][2]), full);
    // After the meteor's and the third squad's picks the bar is empty again: what is left to
    // kill in their rooms must not open an offer of its own over the steps' dialogs.
    for (int room : {2, 3}) {
        // Starts from zero for each room and adds all its waves, so the rooms are judged
        // separately.
        float rest = 0.0f;
        for (const Data::SpawnWave& wave : wavesOfRoom[room]) rest += mana(wave);
        EXPECT_LT(rest, locations->GetMaxManaForRoom(room)) << "room " << room + 1;
    }
    auto dummyInfo = Engine::Resources::Load<Data::EnemyInfo>(enemies->GetInfoPath("Dummy"));
    ASSERT_TRUE(dummyInfo);
    // Mana is a product with this progress, so zero here means none whatever the drop rate.
    EXPECT_EQ(dummyInfo->UltimateProgress(), 0.0f) << "the dummy adds nothing to the bar";

    // The battle ends by winning it: a chest for the first meta step to open.
    EXPECT_FALSE(location->GetRewardsChestsWin().empty());
}

// Uses the flow fixture instead of the content one, because this test boots the main scene and
// asks the presenter what it built.
class TutorialContentScene : public FlowTest::FlowTestBase {};

TEST_F(TutorialContentScene, TheMainSceneBuildsEveryStepOfTheContentAndFindsNoneUnusable)
{
    // Set before the boot, so the scene is built with the tutorial already on.
    ASSERT_TRUE(SetTutorialEnabled(true));
    // Opened before the boot too, since the step errors searched for below would be logged while
    // the scene is built.
    Engine::LogCapture capture;
    auto container = BootMain();
    ASSERT_TRUE(container);
    auto tutorial = container->Resolve<Flow::UiViewTutorialPresenter>();
    EXPECT_EQ(tutorial->GameplaySteps(), static_cast<int>(kGameplay.size()));
    // The presenter keeps gameplay and meta steps in one list, 12 and 4 by the tables above, so 16
    // are expected. A step that could not be built would make it shorter.
    EXPECT_EQ(tutorial->Steps().size(), kGameplay.size() + kMeta.size()) << "every kind is registered";
    EXPECT_FALSE(capture.Contains(Engine::LogType::Error, Flow::UiViewTutorialPresenter::BadStepInfoError));
    EXPECT_FALSE(capture.Contains(Engine::LogType::Warning, Flow::UiViewTutorialPresenter::NoStepsWarning));
    EXPECT_TRUE(tutorial->IsGameplayTutorialActive()) << "a fresh start";
}

} // namespace
