// The main job's boot over the repository's content: the initialization queue runs
// the configured module services to the end and registers them, and the services
// initializer announces its providers' aggregate on a later frame; with the build's
// settings pointing at local geo and time peers, the platform services use them.
#include "app/brimrock/Boot.h"
#include "devtools/peers/LocalPeers.h"
#include "framework/common/BuildSettings.h"
#include "framework/common/AssetLink.h"
#include "framework/common/ModuleRecords.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/RemoteAvailability.h"
#include "framework/startup/Services.h"
#include "framework/storage/DataState.h"
#include "platform/native/AdvertisingIdentifierService.h"
#include "platform/native/CheckServerTimeService.h"
#include "platform/native/NativeSimulation.h"
#include "tests/support/EngineFixture.h"

using namespace Modules::General;
using Engine::LogCapture;
using Engine::LogType;

namespace BootTest {

// An A/B service whose availability record switches the application off.
struct SwitchedOffAbTests : Engine::Object, IAbTestService {
    // Makes a new record on each call, so a change made to one answer does not carry over into the
    // next.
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

// The singletons reset here are process-wide, so they are cleared both before and after each test;
// otherwise one test's services or settings would leak into the next.
class Boot : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Reset();
    }
    // The reverse of SetUp: the boot goes first, while the services it started are still
    // registered, then the statics, and the engine last.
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
        // The machine's own settings stay out of the tests.
        Corvel::BuildSettings::SetCurrentForTests(Corvel::BuildSettings{});
    }

    // GoogleTest builds a new fixture for each test, so no boot is shared. It is constructed
    // before SetUp runs but started by the test itself, which leaves room to put settings or
    // services in place first.
    std::unique_ptr<Brimrock::FrameworkBoot> boot = std::make_unique<Brimrock::FrameworkBoot>();
};

} // namespace

TEST_F(Boot, TheQueueRunsTheConfiguredServicesInOrderAndRegistersThem)
{
    // Capturing begins before Start() because the checks below count and search the lines logged
    // during the boot.
    LogCapture capture;
    boot->Start();
    ASSERT_TRUE(boot->HasConfiguration());
    EXPECT_TRUE(boot->IsQueueComplete());
    EXPECT_FALSE(boot->IsQueueStopped());
    // The whole list is compared, so a missing, extra or reordered service fails the test.
    // GeoService's Warning does not stop the queue: RemoteAvailabilityService still runs after it.
    EXPECT_EQ(boot->ServiceLines(), (std::vector<std::string>{
                                        "ZunKit.AdvertisingIdentifierService : Success",
                                        "ZunKit.CheckServerTimeService : Success",
                                        "Modules.Corvel.DataState.DataStateService : Success",
                                        "Modules.Corvel.Scheduling.Scheduler : Success",
                                        "Modules.Corvel.Statistics.StatisticsManager : Success",
                                        "Modules.Corvel.Geo.GeoService : Warning",
                                        "Modules.General.RemoteAvailabilityService : Success",
                                    }));
    EXPECT_TRUE(Services::GetService<ZunKit::IAdvertisingIdentifier>());
    EXPECT_TRUE(Services::GetService<ZunKit::IServerTimeChecker>());
    EXPECT_TRUE(Services::GetService<Corvel::IDataStateService>());
    EXPECT_TRUE(Services::GetService<Corvel::Scheduling::IScheduler>());
    EXPECT_TRUE(Services::StatisticsManager());
    // The service ran with Success in the list above, yet a lookup by its own class finds nothing.
    EXPECT_FALSE(Services::GetService<RemoteAvailabilityService>()) << "registered under no interface";
    EXPECT_TRUE(capture.Contains(LogType::Log, "Application is allowed to run"));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[FrameworkBoot] Modules.Corvel.Scheduling.Scheduler : Success"));

    // Completing the queue and reporting the providers are separate steps: the queue is already
    // complete here, while the status stays empty until frames have run.
    EXPECT_FALSE(boot->ProvidersStatus()) << "the aggregate waits for the scheduler's next step";
    Engine::Runtime::Run(2);
    ASSERT_TRUE(boot->ProvidersStatus());
    EXPECT_EQ(*boot->ProvidersStatus(), InitializationStatus::Success);
    EXPECT_TRUE(capture.Contains(LogType::Log, "[FrameworkBoot] Services initializer: Success"));
    EXPECT_TRUE(capture.Contains(LogType::Log, "No time server is set: the server-time check is skipped"));
    // Without a geo endpoint the lookup warns, and the boot reports the Warning as an error line.
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[GeoService] No geo endpoint or credential is set"));
    // The exact count matters: the one error allowed is the boot's report of GeoService's Warning,
    // so an error from another service fails here.
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Error, "Error occured while initializing service Modules.Corvel.Geo.GeoService, status: Warning"));
    EXPECT_EQ(boot->SettleNetworkStart(5.0), 0) << "nothing waits for the network";
}

TEST_F(Boot, LocalPeersServeTheGeoLookupAndTheTimeCheck)
{
    Peers::ScriptedPeer peer;
    // The settings below take their URLs from this peer, so the test cannot go on without a bound
    // port.
    ASSERT_TRUE(peer.Bound());
    Peers::GeoTimeOptions options;
    options.countryCode = "NO";
    options.authKey = "bm3bwVp1fECcga==";
    options.time = "2031-05-06T07:08:09.010Z";
    Peers::ServeGeoAndTime(peer, options);
    // The settings must be in place before Start(). They replace the empty ones set by Reset(),
    // and the Reset() in TearDown removes them again.
    Corvel::BuildSettings settings;
    settings.geoEndpoint = peer.Url("/api");
    settings.geoAuthKey = "bm3bwVp1fECcga==";
    settings.timeServer = peer.Origin();
    Corvel::BuildSettings::SetCurrentForTests(settings);
    ZunKit::StartNativeSimulator();

    LogCapture capture;
    boot->Start();
    // Unlike the run without an endpoint, Start() returns while the queue is still held up by the
    // geo request; SettleNetworkStart() then lets it finish.
    EXPECT_FALSE(boot->IsQueueComplete()) << "the lookup is on its way";
    EXPECT_GT(boot->SettleNetworkStart(5.0), 0);
    ASSERT_TRUE(boot->IsQueueComplete());
    // Index 5 is the sixth line, the GeoService entry that reads Warning in the test above.
    EXPECT_EQ(boot->ServiceLines().at(5), "Modules.Corvel.Geo.GeoService : Success");
    EXPECT_EQ(Services::StatisticsManager()->CountryCode(), "NO");
    // The peer's 07:08:09.010Z must come back as 7, 8, 9 and 10 milliseconds, still marked as UTC.
    EXPECT_EQ(ZunKit::CheckServerTimeService::LastRealUtcTime(),
              Engine::DateTime(2031, 5, 6, 7, 8, 9, 10, Engine::DateTimeKind::Utc));
    EXPECT_EQ(peer.Count(), 2u);
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    EXPECT_EQ(capture.Count(LogType::Warning), 0u);
    // The key was set on both the peer and the settings, so it was in use during this boot; no
    // captured line may show it.
    EXPECT_FALSE(capture.ContainsAny("bm3bwVp1fECcga=="));
}

TEST_F(Boot, ASwitchedOffApplicationStopsTheQueueWithTheErrorCallback)
{
    // Registered before Start() so that the switched-off record is already there when
    // RemoteAvailabilityService runs in the queue.
    Services::CreateServiceSingleton<IAbTestService, BootTest::SwitchedOffAbTests>(std::make_shared<BootTest::SwitchedOffAbTests>());
    LogCapture capture;
    boot->Start();
    // A stopped queue does not count as complete, so the two flags are checked separately.
    EXPECT_FALSE(boot->IsQueueComplete());
    EXPECT_TRUE(boot->IsQueueStopped());
    ASSERT_FALSE(boot->ServiceLines().empty());
    // The failing service still gets its own line, and it is the last one: nothing is listed after
    // the stop.
    EXPECT_EQ(boot->ServiceLines().back(), "Modules.General.RemoteAvailabilityService : Failed");
    EXPECT_TRUE(capture.Contains(LogType::Error, "Application is not allowed to run"));
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "Error occured while initializing service Modules.General.RemoteAvailabilityService, status: Failed"));
}
