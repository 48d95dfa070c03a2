// The main job's game path end to end over the repository's content: the Main scene
// boots through the project and scene installers and the loading state into the menu,
// with the state changes and the queued services reported as they happen.
#include "app/brimrock/GameRun.h"
#include "engine/core/Runtime.h"
#include "framework/startup/InitializationQueue.h"
#include "platform/notifications/NotificationManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"

#include <gtest/gtest.h>

namespace {

class GameRunTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        run.reset();
        EngineTest::TearDown();
        Reset();
    }
    static void Reset()
    {
        BrimTest::ResetGameSingletons();
        Modules::General::InitializationQueue::ResetForTests();
        Modules::General::InitializationQueueConfiguration::ResetInstanceForTests();
        Modules::Notifications::NotificationManager::ResetForTests();
    }

    std::unique_ptr<Brimrock::GameRun> run = std::make_unique<Brimrock::GameRun>([this](const std::string& line) {
        printed.push_back(line);
    });
    std::vector<std::string> printed;
};

} // namespace

TEST_F(GameRunTest, TheMainSceneBootsIntoTheMenuAndReportsEveryStep)
{
    Engine::LogCapture capture;
    ASSERT_TRUE(run->Start("Main"));
    EXPECT_EQ(run->State(), Brimrock::Flow::EGameState::InMenu);
    EXPECT_FALSE(run->IsStopped());
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "state: None -> LoadingCore",
                           "service Modules.Corvel.DataState.DataStateService : Success",
                           "service Modules.Corvel.Scheduling.Scheduler : Success",
                           "service Modules.Corvel.Statistics.StatisticsManager : Success",
                           "service Modules.General.RemoteAvailabilityService : Success",
                           "state: LoadingCore -> InMenu",
                       }));
    EXPECT_EQ(run->Summary(), "state InMenu, soft 0, hard 0, chapter 0, level 0");
    Engine::Runtime::Run(3);
    for (const auto& e : capture.Entries())
        if (e.type == Engine::LogType::Error || e.type == Engine::LogType::Exception) ADD_FAILURE() << e.message;
}
