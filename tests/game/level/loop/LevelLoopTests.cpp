// The room loop of a level over the content kit's first location (three rooms): the
// order of level start, squad spawn and room change, exits building the next rooms, the
// last gates and the delayed finish, the finish that happens at most once, the current
// level and its limits, and the star score.
#include "tests/game/level/loop/LevelFixture.h"
#include "tests/support/ContentCopy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/content/Resources.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshPrebake.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/tween/Tweens.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/level/AssetServices.h"
#include "game/level/LevelService.h"
#include "game/level/ProgressionController.h"
#include "game/level/RoomsManager.h"
#include "game/level/objects/LevelMarkers.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace LevelTest;
using Brimrock::Level::LevelService;
using Brimrock::Level::ProgressionController;

namespace {

// A squad that notes when it was spawned, what the level looked like at that moment.
class RecordingSquad final : public Engine::Object, public Brimrock::Character::IHeroesGroupService {
public:
    explicit RecordingSquad(LevelRecorder& recorder) : recorder_(recorder) {}
    void Spawn() override { recorder_.Add("spawn"); }

private:
    LevelRecorder& recorder_;
};

class LevelLoop : public LevelFixture {};

} // namespace

TEST_F(LevelLoop, TheLevelStartsWithItsFirstRoomBuiltTheSquadSpawnsAndTheRoomChangesOneFrameLater)
{
    auto squad = std::make_shared<RecordingSquad>(*recorder);
    LevelService service(Hub().AssetServices(), Hub().EventsService(), squad);
    bool roomReadyAtStart = false;
    auto started = Events().LevelEvents().LevelStarted()->Subscribe([&](LevelController* controller) {
        roomReadyAtStart = controller && controller->CurrentMapData() && controller->CurrentRoomIndex() == 0 &&
                           Engine::NavMeshSurface::Active() == controller->GetComponent<Engine::NavMeshSurface>();
    });

    const auto frame = std::to_string(Engine::Time::FrameCount());
    service.PreloadCurrentLevel();
    ASSERT_NE(service.ActiveLevelController(), nullptr);
    EXPECT_TRUE(roomReadyAtStart) << "room 1 is built and baked inside the level's creation";
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"level-started@" + frame, "spawn@" + frame}));

    Engine::Runtime::Step();
    Engine::Runtime::Step();
    const auto next = std::to_string(std::stoll(frame) + 1);
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"level-started@" + frame, "spawn@" + frame, "room-changed 0@" + next}));
    EXPECT_FALSE(service.ActiveLevelController()->IsLevelCleared());
    started->Dispose();
}

TEST_F(LevelLoop, ExitsBuildTheNextRoomsAndTheLastGatesFinishTheLevelAfterASecondOfRealTime)
{
    LevelController* level = StartLevelAndFirstRoom();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->RoomsManager()->CurrentMapPath(), "Data/RoomsData/Maps/Location1_Room1");

    ClearAndExit();
    EXPECT_EQ(level->CurrentRoomIndex(), 1);
    EXPECT_EQ(level->RoomsManager()->CurrentMapPath(), "Data/RoomsData/Maps/Location1_Room2");
    ClearAndExit();
    EXPECT_EQ(level->RoomsManager()->CurrentMapPath(), "Data/RoomsData/Maps/Location1_Room3");
    EXPECT_TRUE(level->RoomsManager()->LastBakeSucceeded());

    ClearAndExit(); // the exit of the last room
    EXPECT_EQ(level->CurrentRoomIndex(), 3);
    EXPECT_TRUE(level->WasLevelFinished());
    EXPECT_EQ(level->RoomsManager()->CurrentMapPath(), "Data/RoomsData/Maps/Location1_Room3") << "nothing is built";
    EXPECT_EQ(recorder->Names(),
              (std::vector<std::string>{"level-started", "room-changed 0", "room-finished 0", "room-changed 1",
                                        "room-finished 1", "room-changed 2", "room-finished 2", "last-gates"}));

    // The finish waits on real time: a paused game does not hold it.
    Engine::Time::SetTimeScale(0.0f);
    RunSeconds(0.9f);
    EXPECT_TRUE(recorder->finished.empty());
    RunSeconds(0.2f);
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_EQ(recorder->finished[0]->Index, 1) << "the location just played";
    EXPECT_TRUE(recorder->finished[0]->IsWin);
    EXPECT_EQ(recorder->finished[0]->ToString(), "Index: 1, IsWin: True");
    EXPECT_EQ(Levels()->CurrentLevel(), 2);
    EXPECT_EQ(Live(), level) << "finishing does not dispose the level";
}

TEST_F(LevelLoop, ALevelFinishesAtMostOnce)
{
    LevelController* level = StartLevelAndFirstRoom();
    for (int room = 0; room < 3; ++room) ClearAndExit();
    // A second last-gates while the finish waits, and an exit after the last gates: the
    // index goes on and the last gates come again, but no room is built or started.
    Events().LevelEvents().OnLastGatesEntered();
    Events().LevelEvents().ArcEntered();
    EXPECT_EQ(level->CurrentRoomIndex(), 4);
    RunSeconds(1.5f);
    // More exits after the finish start no second finish call; then a defeat and a win
    // from the developer menu.
    Events().LevelEvents().ArcEntered();
    EXPECT_FALSE(Engine::Tweens::IsTweening(LevelController::DelayCompleteTweenId));
    RunSeconds(1.5f);
    Levels()->FinishLevel(false);
    Levels()->FinishLevel(true);

    EXPECT_EQ(recorder->finished.size(), 1u);
    EXPECT_EQ(Levels()->CurrentLevel(), 2) << "raised once";
    const auto names = recorder->Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "room-changed 3"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "room-changed 4"), 0);
}

TEST_F(LevelLoop, ADefeatWhileTheWinWaitsStandsAndTheWinNeverComes)
{
    StartLevelAndFirstRoom();
    for (int room = 0; room < 3; ++room) ClearAndExit();
    Levels()->FinishLevel(false); // the squad died during the finish delay
    RunSeconds(1.5f);
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_FALSE(recorder->finished[0]->IsWin);
    EXPECT_EQ(Levels()->CurrentLevel(), 1);
}

TEST_F(LevelLoop, ThePendingFinishDiesWithTheLevel)
{
    StartLevelAndFirstRoom();
    for (int room = 0; room < 3; ++room) ClearAndExit();
    EXPECT_TRUE(Engine::Tweens::IsTweening(LevelController::DelayCompleteTweenId));
    Levels()->DisposeActiveLevel();
    EXPECT_EQ(Live(), nullptr);
    EXPECT_FALSE(Engine::Tweens::IsTweening(LevelController::DelayCompleteTweenId)) << "at once, not at the frame's end";
    RunSeconds(2.0f);
    EXPECT_TRUE(recorder->finished.empty());
    EXPECT_FALSE(Engine::Tweens::IsTweening(LevelController::DelayCompleteTweenId));
    EXPECT_EQ(Levels()->CurrentLevel(), 1);
}

TEST_F(LevelLoop, ANewLevelCanFinishAgainAndStartsFromRoomOne)
{
    StartLevelAndFirstRoom();
    for (int room = 0; room < 3; ++room) ClearAndExit();
    RunSeconds(1.5f);
    ASSERT_EQ(recorder->finished.size(), 1u);

    Levels()->PreloadCurrentLevel();
    LevelController* second = Live();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->CurrentRoomIndex(), 0);
    EXPECT_EQ(second->RoomsManager()->CurrentMapPath(), "Data/RoomsData/Maps/Location2_Room1");
    Engine::Runtime::Step();
    for (int room = 0; room < 4; ++room) ClearAndExit();
    RunSeconds(1.5f);
    ASSERT_EQ(recorder->finished.size(), 2u);
    EXPECT_EQ(recorder->finished[1]->Index, 2);
    EXPECT_EQ(Levels()->CurrentLevel(), 3);
}

TEST_F(LevelLoop, WinningTheLastLocationKeepsTheCurrentLevel)
{
    Levels()->SetCurrentLevel(3);
    StartLevelAndFirstRoom();
    for (int room = 0; room < 5; ++room) ClearAndExit();
    RunSeconds(1.5f);
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_EQ(recorder->finished[0]->Index, 3);
    EXPECT_EQ(Levels()->CurrentLevel(), 3);
}

TEST_F(LevelLoop, TheCurrentLevelIsClampedIntoTheLocationsWhenWrittenAndWhenRead)
{
    struct Case {
        int written;
        int read;
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{4, 3}, Case{7, 3}, Case{-3, 0}}) {
        Levels()->SetCurrentLevel(c.written);
        EXPECT_EQ(Corvel::CustomPlayerPrefs::GetInt("current_level"), c.read) << "stored for " << c.written;
        EXPECT_EQ(Levels()->CurrentLevel(), c.read) << c.written;
    }
    // A value stored by someone else (an older build) reads clamped as well.
    Corvel::CustomPlayerPrefs::SetInt("current_level", 9);
    EXPECT_EQ(Levels()->CurrentLevel(), 3);
    Corvel::CustomPlayerPrefs::DeleteKey("current_level");
    EXPECT_EQ(Levels()->CurrentLevel(), 0);
}

TEST_F(LevelLoop, TheAbsoluteLevelCountsTheLocationsOfTheChaptersBefore)
{
    Levels()->SetCurrentLevel(1);
    EXPECT_EQ(Levels()->GetAbsoluteLevelForChapter(0), 1);
    EXPECT_EQ(Levels()->GetAbsoluteLevelForChapter(1), 4 + 1)
        << "the one chapter of the kit has four locations: the tutorial's and three";
}

TEST_F(LevelLoop, StartLevelMakesOneLevelAndDisposeDestroysIt)
{
    Levels()->StartLevel();
    LevelController* level = Live();
    Levels()->StartLevel();
    EXPECT_EQ(Live(), level) << "a live level is kept";
    Engine::Handle<Engine::GameObject> object(level->GetGameObject());
    Levels()->DisposeActiveLevel();
    EXPECT_EQ(Live(), nullptr);
    Engine::Runtime::Step();
    EXPECT_FALSE(object.IsAlive());
    Levels()->DisposeActiveLevel(); // nothing live: nothing happens
}

TEST_F(LevelLoop, TheEnterPointIsTheEnterMarkerOrZeroWithoutOne)
{
    LevelController* level = StartLevelAndFirstRoom();
    // The kit's room 1 has its "Enter" block at (4, 0, 1): the marker stands at the block's centre.
    EXPECT_EQ(level->LevelEnterPoint(), Engine::Vector3(4.5f, 0.0f, 1.5f));
    EXPECT_EQ(level->LevelExitPoint(), Engine::Vector3::zero) << "the kit's rooms have exit arcs, no level exit";
    for (auto* marker : level->GetGameObject()->GetComponentsInChildren<Brimrock::Level::LevelEnter>())
        Engine::DestroyImmediate(marker->GetGameObject());
    EXPECT_EQ(level->LevelEnterPoint(), Engine::Vector3::zero);
}

TEST_F(LevelLoop, TheDeveloperMapChangeRebuildsTheCurrentRoomAndRestartsIt)
{
    LevelController* level = StartLevelAndFirstRoom();
    Events().CharacterEvents().AllEnemiesKilled();
    EXPECT_TRUE(level->IsLevelCleared());
    Ua().Gameplay().ChangeMap("Data/RoomsData/Maps/Location3_Room5");
    EXPECT_EQ(level->CurrentRoomIndex(), 0);
    EXPECT_EQ(level->RoomsManager()->CurrentMapPath(), "Data/RoomsData/Maps/Location3_Room5");
    EXPECT_FALSE(level->IsLevelCleared());
    EXPECT_EQ(recorder->Names().back(), "room-changed 0");
}

TEST_F(LevelLoop, ARoomNumberWithoutAMapPlaysTheDefaultMap)
{
    Engine::LogCapture capture;
    auto location = Brimrock::Data::DataHub::Instance().Locations()->CurrentLocation();
    location->preinstalledMaps.Remove(2);
    LevelController* level = StartLevelAndFirstRoom();
    ClearAndExit();
    EXPECT_EQ(level->RoomsManager()->CurrentMapPath(), "Data/RoomsData/SpecialMaps/DefaultMap");
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "[RoomsManager] No map for room 2"));
}

// Neither a room's map nor the default map can be read: the room has no ground, so the
// level fails at once instead of waiting for a clear that can never come.
using LevelLoopOnACopy = BrimTest::OnContentCopy<LevelFixture>;

TEST_F(LevelLoopOnACopy, ARoomThatCannotBeBuiltAtAllFailsTheLevel)
{
    kit->Remove("Data/RoomsData/SpecialMaps/DefaultMap.json");
    kit->Write("Data/RoomsData/Maps/Location1_Room1.json", "[");
    Engine::LogCapture capture;
    StartLevelAndFirstRoom();
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_FALSE(recorder->finished[0]->IsWin);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error,
                                 "the room map \"Data/RoomsData/Maps/Location1_Room1\" and the default map "
                                 "\"Data/RoomsData/SpecialMaps/DefaultMap\" cannot be built: the level cannot be played"));
}

// A room whose geometry is large (one floor block 150 m away) is baked with coarser cells,
// and the warning names its map; one far beyond the bake's budget (a block 9 km away) is
// rebuilt from the default map.
TEST_F(LevelLoopOnACopy, LargeRoomsAreBakedCoarserAndRoomsBeyondTheBudgetTakeTheDefaultMap)
{
    const std::string map = "Data/RoomsData/Maps/Location1_Room1.json";
    const std::string original = kit->Read(map);
    auto floorAt = [&](int at) {
        kit->Write(map, original);
        kit->Replace(map, "{\"name\": \"Enter\"",
                     "{\"name\": \"Floor\", \"x\": " + std::to_string(at) + ", \"y\": -1, \"z\": " +
                         std::to_string(at) + "}, {\"name\": \"Enter\"");
    };
    floorAt(150);
    {
        Engine::LogCapture capture;
        LevelController* level = StartLevelAndFirstRoom();
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->RoomsManager()->LastBakeSucceeded());
        EXPECT_EQ(level->RoomsManager()->CurrentMapPath(), "Data/RoomsData/Maps/Location1_Room1");
        EXPECT_TRUE(capture.Contains(Engine::LogType::Warning,
                                     "[RoomsManager] The map \"Data/RoomsData/Maps/Location1_Room1\" of room 1 of "
                                     "Location_1 is so large that its navigation mesh was baked with cells of"));
    }
    Levels()->DisposeActiveLevel();
    Engine::Runtime::Step();
    Engine::Resources::Clear();

    // The map is playable (within 10 000 cells), its bake is not.
    floorAt(9000);
    Engine::LogCapture capture;
    LevelController* level = StartLevelAndFirstRoom();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->RoomsManager()->LastBakeSucceeded());
    EXPECT_EQ(level->RoomsManager()->CurrentMapPath(), "Data/RoomsData/SpecialMaps/DefaultMap");
    EXPECT_EQ(level->RoomsManager()->RequestedMapPath(), "Data/RoomsData/Maps/Location1_Room1");
    EXPECT_EQ(level->RoomsManager()->MapFallbackReason(), "is beyond the navigation bake's work budget");
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning,
                                 "[RoomsManager] The map \"Data/RoomsData/Maps/Location1_Room1\" of room 1 of Location_1 "
                                 "is beyond the navigation bake's work budget; the default map is built"));
}

// The theme's walls are what is too large: the default map, built of the same walls, cannot
// be baked either, so the level ends as failed at once instead of running to its cap.
TEST_F(LevelLoopOnACopy, ARoomThatCannotBePlayedAfterItsFallbackFailsTheLevelAtOnce)
{
    kit->Replace("Prefabs/Locations/Forest/Forest_Wall.json", "\"size\": [1, 3, 1]", "\"size\": [9000, 3, 9000]");
    Engine::LogCapture capture;
    LevelController* level = StartLevelAndFirstRoom();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_FALSE(recorder->finished[0]->IsWin);
    EXPECT_EQ(level->RoomsManager()->CurrentMapPath(), "Data/RoomsData/SpecialMaps/DefaultMap");
    std::size_t errors = 0;
    for (const auto& e : capture.Entries())
        if (e.type == Engine::LogType::Error) {
            ++errors;
            EXPECT_EQ(e.message, "[LevelController] the room map \"Data/RoomsData/Maps/Location1_Room1\" and the default "
                                 "map \"Data/RoomsData/SpecialMaps/DefaultMap\" cannot be played: the default map too is "
                                 "beyond the navigation bake's work budget: the level cannot be played and ends as failed");
        }
    EXPECT_EQ(errors, 1u);
}

TEST(ProgressionStars, TheScoreTable)
{
    struct Case {
        int ended;
        int picked;
        int stars;
    };
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 1, 3}, Case{3, 2, 4}, Case{1, 1, 5}, Case{4, 0, 1},
                         Case{4, 3, 4}}) {
        ProgressionController progression;
        for (int i = 0; i < c.ended; ++i) progression.SetProgress(i < c.picked);
        EXPECT_EQ(progression.GetProgress(), c.stars) << c.picked << " of " << c.ended;
        EXPECT_EQ(progression.MaxStarsCount(), 5);
    }
    ProgressionController progression;
    progression.SetProgress(true);
    progression.Reset();
    EXPECT_EQ(progression.GetProgress(), 0);
}

namespace {

struct FirstRoom {
    std::string map;
    int polygons = 0;
    Engine::Bounds bounds;
};

void WaitForBakes(const std::vector<std::shared_ptr<Engine::NavMeshPrebake>>& bakes)
{
    for (const auto& bake : bakes)
        for (int i = 0; i < 20000 && !bake->IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// The first room's bakes started before the level exists (the battle button's hide delay):
// the level's first build takes one of them, and draws the same map and bakes the same mesh
// as a level started without them.
TEST_F(LevelLoop, AFirstRoomPreparedAheadIsTakenByTheLevelAndChangesNothingOfTheRoom)
{
    using Brimrock::Level::RoomsManager;
    auto start = [&](bool prepare) {
        Engine::Random::InitState(11);
        std::vector<std::shared_ptr<Engine::NavMeshPrebake>> prepared;
        if (prepare) {
            Levels()->PrepareCurrentLevel();
            prepared = RoomsManager::PreparedFirstRoom();
            EXPECT_FALSE(prepared.empty());
            WaitForBakes(prepared);
        }
        LevelController* level = StartLevelAndFirstRoom();
        EXPECT_NE(level, nullptr);
        if (!level) return FirstRoom{};
        auto* surface = level->GetComponent<Engine::NavMeshSurface>();
        EXPECT_TRUE(RoomsManager::PreparedFirstRoom().empty()) << "taken by the first level, fitting or not";
        if (prepare) {
            EXPECT_EQ(std::count_if(prepared.begin(), prepared.end(), [](const auto& bake) { return bake->Taken(); }), 1);
            EXPECT_TRUE(level->RoomsManager()->LastBakePrepared());
        }
        FirstRoom room{level->RoomsManager()->CurrentMapPath(), surface->PolygonCount(), surface->MeshBounds()};
        Levels()->DisposeActiveLevel();
        Engine::Runtime::Step();
        return room;
    };
    const FirstRoom cold = start(false);
    const FirstRoom prepared = start(true);
    EXPECT_FALSE(cold.map.empty());
    EXPECT_EQ(prepared.map, cold.map);
    EXPECT_GT(cold.polygons, 0);
    EXPECT_EQ(prepared.polygons, cold.polygons);
    EXPECT_EQ(prepared.bounds, cold.bounds);
}

// Bakes prepared for one location are dropped by a level of another, whose room is built
// as always.
TEST_F(LevelLoop, AFirstRoomPreparedForAnotherLocationIsDropped)
{
    using Brimrock::Level::RoomsManager;
    Levels()->PrepareCurrentLevel();
    const auto prepared = RoomsManager::PreparedFirstRoom();
    ASSERT_FALSE(prepared.empty());
    WaitForBakes(prepared);
    Levels()->SetCurrentLevel(Levels()->CurrentLevel() + 1);
    LevelController* level = StartLevelAndFirstRoom();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(RoomsManager::PreparedFirstRoom().empty());
    for (const auto& bake : prepared) EXPECT_FALSE(bake->Taken());
    EXPECT_GT(level->GetComponent<Engine::NavMeshSurface>()->PolygonCount(), 0);
}
