// The main job's level path end to end, headless over the content kit: the boot, the
// first location loaded, every room built from its map and baked, cleared by the
// developer switch, walked through by the squad's stand-in (through the exit arc's
// trigger, in the physics step), and the level finished with its result and stars.
#include "app/brimrock/Boot.h"
#include "app/brimrock/LevelRun.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/LogCapture.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "framework/storage/DataState.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"

namespace {

class LevelRunTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        run.reset();
        boot.reset();
        Reset();
        BrimTest::EngineTest::TearDown();
    }
    static void Reset()
    {
        Brimrock::Services::ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
        Modules::General::Services::ResetForTests();
        Modules::General::InitializationQueue::ResetForTests();
        Modules::General::InitializationQueueConfiguration::ResetInstanceForTests();
        Corvel::Scheduling::Scheduler::ResetForTests();
        Corvel::DataStateService::ResetForTests();
        Corvel::GUIDMapper::ResetForTests();
    }

    // Boots as the main job does and plays `level` to its end (at most ten minutes).
    const Brimrock::LevelRunResult& Play(int level)
    {
        boot->Start();
        Engine::SceneManager::LoadScene("Boot");
        Brimrock::LevelRunOptions options;
        options.level = level;
        run = std::make_unique<Brimrock::LevelRun>(options);
        run->Start();
        Engine::Runtime::RunUntil([this] { return run->IsFinished(); }, 36000);
        return run->Result();
    }

    std::unique_ptr<Brimrock::FrameworkBoot> boot = std::make_unique<Brimrock::FrameworkBoot>();
    std::unique_ptr<Brimrock::LevelRun> run;
};

} // namespace

TEST_F(LevelRunTest, TheFirstLocationIsPlayedRoomByRoomToAWinQuietly)
{
    Engine::LogCapture capture;
    const Brimrock::LevelRunResult& result = Play(0);

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.events, (std::vector<std::string>{"level-started", "room-changed 0", "room-finished 0",
                                                       "room-changed 1", "room-finished 1", "room-changed 2",
                                                       "room-finished 2", "last-gates", "level-finished"}));
    ASSERT_EQ(result.rooms.size(), 3u);
    for (std::size_t i = 0; i < result.rooms.size(); ++i) {
        const auto& room = result.rooms[i];
        EXPECT_EQ(room.mapPath, "Data/RoomsData/Maps/Location1_Room" + std::to_string(i + 1));
        EXPECT_TRUE(room.baked) << room.mapPath;
        EXPECT_GT(room.navPolygons, 0) << room.mapPath;
        EXPECT_TRUE(room.cleared) << room.mapPath;
    }
    EXPECT_EQ(result.locationName, "Location_1");
    EXPECT_EQ(result.completeText, "Index: 0, IsWin: True");
    EXPECT_EQ(result.stars, 0) << "no loot box ended";
    EXPECT_EQ(result.maxStars, 5);
    EXPECT_EQ(result.currentLevelAfter, 1);
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0);
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 0);
    EXPECT_EQ(run->Summary(), "level 0 'Location_1' finished: Index: 0, IsWin: True, stars 0 of 5; 3 rooms built (3 baked), 3 cleared; "
                              "current level 1");
}

TEST_F(LevelRunTest, WithoutTheClearingSwitchTheSquadWaitsInTheFirstRoom)
{
    boot->Start();
    Engine::SceneManager::LoadScene("Boot");
    Brimrock::LevelRunOptions options;
    options.clearAfter = -1.0f;
    run = std::make_unique<Brimrock::LevelRun>(options);
    run->Start();
    Engine::Runtime::Run(600);
    EXPECT_FALSE(run->IsFinished());
    EXPECT_EQ(run->Result().events, (std::vector<std::string>{"level-started", "room-changed 0"}));
}
