// The main job's boot over the repository's content: the initialization queue runs
// the configured module services to the end and registers them, and the services
// initializer announces its providers' aggregate on a later frame.
#include "app/brimrock/Boot.h"
#include "framework/common/AssetLink.h"
#include "framework/common/ModuleRecords.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/RemoteAvailability.h"
#include "framework/startup/Services.h"
#include "framework/storage/DataState.h"
#include "tests/support/EngineFixture.h"

using namespace Modules::General;
using Engine::LogCapture;
using Engine::LogType;

namespace BootTest {

// An A/B service whose availability record switches the application off.
struct SwitchedOffAbTests : Engine::Object, IAbTestService {
    std::shared_ptr<IAbTestData> GetTestData(Engine::TypeId type) override
    {
        auto data = std::make_shared<RemoteAvailabilityAbTestData>();
        data->SetIsApplicationEnabled(false);
        return FindTestData(true, {{Engine::TypeOf<RemoteAvailabilityAbTestData>(), data}}, type);
    }
};

} // namespace BootTest

BRIM_TYPE(BootTest::SwitchedOffAbTests, "BootTest", .Implements<IAbTestService>())

namespace {

class Boot : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        boot.reset();
        Reset();
        EngineTest::TearDown();
    }
    static void Reset()
    {
        Services::ResetForTests();
        InitializationQueue::ResetForTests();
        InitializationQueueConfiguration::ResetInstanceForTests();
        Corvel::Scheduling::Scheduler::ResetForTests();
        Corvel::DataStateService::ResetForTests();
        Corvel::GUIDMapper::ResetForTests();
    }

    std::unique_ptr<Brimrock::FrameworkBoot> boot = std::make_unique<Brimrock::FrameworkBoot>();
};

} // namespace

TEST_F(Boot, TheQueueRunsTheConfiguredServicesInOrderAndRegistersThem)
{
    LogCapture capture;
    boot->Start();
    ASSERT_TRUE(boot->HasConfiguration());
    EXPECT_TRUE(boot->IsQueueComplete());
    EXPECT_FALSE(boot->IsQueueStopped());
    EXPECT_EQ(boot->ServiceLines(), (std::vector<std::string>{
                                        "Modules.Corvel.DataState.DataStateService : Success",
                                        "Modules.Corvel.Scheduling.Scheduler : Success",
                                        "Modules.Corvel.Statistics.StatisticsManager : Success",
                                        "Modules.General.RemoteAvailabilityService : Success",
                                    }));
    EXPECT_TRUE(Services::GetService<Corvel::IDataStateService>());
    EXPECT_TRUE(Services::GetService<Corvel::Scheduling::IScheduler>());
    EXPECT_TRUE(Services::StatisticsManager());
    EXPECT_FALSE(Services::GetService<RemoteAvailabilityService>()) << "registered under no interface";
    EXPECT_TRUE(capture.Contains(LogType::Log, "Application is allowed to run"));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[FrameworkBoot] Modules.Corvel.Scheduling.Scheduler : Success"));

    EXPECT_FALSE(boot->ProvidersStatus()) << "the aggregate waits for the scheduler's next step";
    Engine::Runtime::Run(2);
    ASSERT_TRUE(boot->ProvidersStatus());
    EXPECT_EQ(*boot->ProvidersStatus(), InitializationStatus::Success);
    EXPECT_TRUE(capture.Contains(LogType::Log, "[FrameworkBoot] Services initializer: Success"));
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    EXPECT_EQ(capture.Count(LogType::Warning), 0u);
}

TEST_F(Boot, ASwitchedOffApplicationStopsTheQueueWithTheErrorCallback)
{
    Services::CreateServiceSingleton<IAbTestService, BootTest::SwitchedOffAbTests>(std::make_shared<BootTest::SwitchedOffAbTests>());
    LogCapture capture;
    boot->Start();
    EXPECT_FALSE(boot->IsQueueComplete());
    EXPECT_TRUE(boot->IsQueueStopped());
    ASSERT_FALSE(boot->ServiceLines().empty());
    EXPECT_EQ(boot->ServiceLines().back(), "Modules.General.RemoteAvailabilityService : Failed");
    EXPECT_TRUE(capture.Contains(LogType::Error, "Application is not allowed to run"));
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "Error occured while initializing service Modules.General.RemoteAvailabilityService, status: Failed"));
}
