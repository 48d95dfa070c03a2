// A level of the content kit with the enemy service at work: each room's waves spawn on
// the room's floor, and the room is cleared once every wave has spawned and every enemy
// has ended its overkill phase; the tutorial's variant of the cleared moment; and the
// timings' switch that holds the spawn until the joystick first moves.
#include "tests/support/GameSingletons.h"
#include "engine/core/Runtime.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "game/level/EnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelCompleteData.h"
#include "game/level/LevelController.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/game/level/enemies/EnemyFixture.h"
#include "tests/support/ContentCopy.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

using namespace Brimrock::Level;
using Brimrock::Character::ICharacterManager;
using EnemyTest::RunSeconds;

namespace {

class EnemyRoomTest : public EnemyTest::AssembledEnemiesTest {
protected:
    void SetUp() override
    {
        AssembledEnemiesTest::SetUp();
        if (auto chapter = Brimrock::Data::DataHub::Instance().Chapter()) chapter->SetCurrentChapter(0);
        auto& characters = Events().CharacterEvents();
        spawnedId_ = characters.OnEnemiesSpawned().Add([this](Engine::Object*) { ++spawned; });
        subscriptions_.push_back(
            Events().LevelEvents().RoomFinished()->Subscribe([this](LevelController*) { ++roomsFinished; }));
        subscriptions_.push_back(characters.OnEnemiesKilledTutorial()->Subscribe([this](Engine::Unit) { ++tutorialKills; }));
    }
    void TearDown() override
    {
        for (auto& s : subscriptions_) s->Dispose();
        Events().CharacterEvents().OnEnemiesSpawned().Remove(spawnedId_);
        AssembledEnemiesTest::TearDown();
    }
    static IEnemyService& Enemies() { return *Brimrock::Services::ServicesHub::Instance().EnemyService(); }

    // The game state's part: the service is there and initialized before the level starts.
    static void StartLevel()
    {
        Enemies().Initialize();
        Brimrock::Services::ServicesHub::Instance().LevelService()->StartLevel();
        Engine::Runtime::Step(); // the first room starts one frame after the level
    }
    // Ends the overkill phase of every live enemy, a quarter second at a time, until the
    // room is reported cleared in one of the two ways (or the time is up).
    void KillUntilCleared(float seconds)
    {
        const int finishedBefore = roomsFinished;
        const int tutorialBefore = tutorialKills;
        for (float t = 0.0f; t < seconds; t += 0.25f) {
            RunSeconds(0.25f);
            const std::vector<ICharacterManager*> live = Enemies().Enemies();
            for (ICharacterManager* enemy : live)
                Events().CharacterEvents().OverkillCharacter(std::make_shared<OverkilledEventData>(enemy, false, false));
            if (roomsFinished != finishedBefore || tutorialKills != tutorialBefore) return;
        }
    }

    int spawned = 0;
    int roomsFinished = 0;
    int tutorialKills = 0;

private:
    Brimrock::Services::Events::ListenerId spawnedId_;
    std::vector<Engine::DisposablePtr> subscriptions_;
};

} // namespace

TEST_F(EnemyRoomTest, ARoomsWavesSpawnOnItsFloorAndTheRoomClearsWhenTheyAreGone)
{
    StartLevel();
    LevelController* level = Brimrock::Services::ServicesHub::Instance().LevelService()->ActiveLevelController();
    ASSERT_NE(level, nullptr);

    RunSeconds(0.5f);
    ASSERT_FALSE(Enemies().Enemies().empty());
    const auto map = level->CurrentMapData();
    for (ICharacterManager* enemy : Enemies().Enemies()) {
        // Every enemy stands on a walkable floor tile of the room, under the level.
        const Engine::Vector3 p = enemy->Root()->GetTransform()->Position();
        const Engine::Vector2Int tile = map->GetTiledPlaneCoordinates(p);
        EXPECT_TRUE(map->IsForSpawn({tile.x, -1, tile.y}));
        EXPECT_EQ(enemy->Root()->GetTransform()->Parent(), level->GetTransform());
    }
    EXPECT_EQ(roomsFinished, 0);

    KillUntilCleared(60.0f);
    EXPECT_EQ(roomsFinished, 1);
    EXPECT_TRUE(level->IsLevelCleared());
    EXPECT_TRUE(Enemies().Enemies().empty());
    EXPECT_GE(spawned, 2); // a pattern of the kit has two waves at least
}

TEST_F(EnemyRoomTest, TheTutorialsClearedMomentReplacesTheOrdinaryOneOnce)
{
    StartLevel();
    Enemies().SetNextCompleteDisabled(true);
    KillUntilCleared(60.0f);
    EXPECT_EQ(tutorialKills, 1);
    EXPECT_EQ(roomsFinished, 0);

    // The next room announces the ordinary event again.
    Events().LevelEvents().ArcEntered();
    KillUntilCleared(60.0f);
    EXPECT_EQ(tutorialKills, 1);
    EXPECT_EQ(roomsFinished, 1);
}

TEST_F(EnemyRoomTest, WithTheJoystickSwitchNothingSpawnsUntilTheFirstMove)
{
    Brimrock::Data::DataHub::Instance().GameTimings()->showEnemiesAfterPlayerMove = true;
    StartLevel();
    RunSeconds(2.0f);
    EXPECT_TRUE(Enemies().Enemies().empty());

    Events().InputEvents().ChangeDirectionJoystick(Engine::Vector2::zero);
    RunSeconds(0.5f);
    EXPECT_FALSE(Enemies().Enemies().empty());
}

// A kit without a record the rooms cannot be played without: the level ends as failed,
// with an error that names the record, instead of stalling or being won without enemies.
using MissingRecordRoomTest = BrimTest::OnContentCopy<EnemyTest::AssembledEnemiesTest>;

TEST_F(MissingRecordRoomTest, TheLevelEndsAsFailedAndTheErrorNamesTheRecord)
{
    struct Case {
        const char* what;
        std::function<void(const BrimTest::ContentCopy&)> damage;
        const char* mention;
    };
    const Case cases[] = {
        {"no enemies record", [](const auto& kit) { kit.Remove("Data/Enemies/Data_Enemies.json"); },
         "the enemies record \"Data/Enemies/Data_Enemies\" is missing"},
        {"no enemy record loads",
         [](const auto& kit) { std::filesystem::remove_all(kit.File("Data/Enemies/Infos")); },
         "\"Data/Enemies/Infos/Data_Enemies_Infos_"},
        {"no spawn patterns", [](const auto& kit) { kit.Remove("Data/RoomsData/Data_Spawns.json"); },
         "the spawn patterns record \"Data/RoomsData/Data_Spawns\" is missing"},
        {"no hero-group record", [](const auto& kit) { kit.Remove("Data/Heroes/Data_HeroesGroup.json"); },
         "the hero-group record \"Data/Heroes/Data_HeroesGroup\" is missing"},
        {"no squads record", [](const auto& kit) { kit.Remove("Data/Heroes/Data_Squads.json"); },
         "the squads record \"Data/Heroes/Data_Squads\" is missing"},
        // No way out of the room: its gates could never be entered.
        {"the catalogue lists no exit asset",
         [](const auto& kit) {
             kit.Replace("Data/RoomsData/Data_BlocksInfo.json", "[\"Prefabs/Locations/Forest/Forest_Exit\"]", "[]");
         },
         "the block catalogue \"Data/RoomsData/Data_BlocksInfo\" lists no asset for the \"Exit\" block of the theme "
         "\"Forest\""},
        {"the exit block's arrays emptied",
         [](const auto& kit) {
             kit.Write("Prefabs/Locations/Forest/Forest_Exit.json",
                       R"({"$type": "GameObject", "layer": 16, "components": [], "children": []})");
         },
         "the exit block \"Prefabs/Locations/Forest/Forest_Exit\" of the theme \"Forest\" makes no exit arc with a "
         "trigger box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy of the kit, damaged in one place, and a fresh game over it.
        Engine::Runtime::Shutdown();
        kit.reset();
        kit = std::make_unique<BrimTest::ContentCopy>("kit");
        c.damage(*kit);
        Engine::RuntimeConfig config = Engine::Runtime::Config();
        config.contentDir = kit->Root();
        Engine::Runtime::Initialize(config);
        BrimTest::ResetGameSingletons();
        if (auto chapter = Brimrock::Data::DataHub::Instance().Chapter()) chapter->SetCurrentChapter(0);

        std::vector<bool> results;
        auto finished = Events().LevelEvents().LevelFinished()->Subscribe(
            [&results](const std::shared_ptr<LevelCompleteData>& done) { results.push_back(done->IsWin); });
        Engine::LogCapture capture;
        auto& hub = Brimrock::Services::ServicesHub::Instance();
        hub.EnemyService()->Initialize();
        hub.LevelService()->StartLevel();
        RunSeconds(3.0f);
        finished->Dispose();
        EXPECT_EQ(results, std::vector<bool>{false}) << "once, as failed";
        EXPECT_TRUE(capture.Contains(Engine::LogType::Error, c.mention));
        EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "the level cannot be played and ends as failed"));
        hub.EnemyService()->Dispose();
    }
}
