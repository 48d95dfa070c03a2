// The loading state and the start of the modules: the settings handed to Services, the
// queue's cases (missing configuration, Warning, Failed, a service that never reports),
// the way out of loading (tutorial or menu) and the loading screen, over the Main scene.
#include "composition/scene/LoadingCoreStateController.h"
#include "devtools/peers/ScriptedPeer.h"
#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/sdk/LocalNotifications.h"
#include "engine/rx/AddTo.h"
#include "framework/common/BuildSettings.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/Services.h"
#include "game/flow/AbTestRecords.h"
#include "game/flow/ServicesInitialization.h"
#include "game/flow/StateChangeController.h"
#include "game/services/data/ShopRecords.h"
#include "framework/storage/DataState.h"
#include "modules/abtest/AbTestService.h"
#include "modules/abtest/AbTestServiceSettings.h"
#include "meta/ads/AdvertisingManagerSettings.h"
#include "modules/analytics/AmplitudeAnalyticsServiceImplementor.h"
#include "modules/analytics/AnalyticsManagerSettings.h"
#include "modules/analytics/AppsFlyerAnalyticsServiceImplementor.h"
#include "modules/analytics/FirebaseAnalyticsServiceImplementor.h"
#include "tests/game/flow/FlowFixture.h"
#include "ui/menu/UiViewLoadingStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace Brimrock::Flow;
using namespace Modules::General;
using Engine::LogCapture;
using Engine::LogType;

namespace LoadingTest {

// Answers with Warning from inside InitializeService and makes no use of the completion callback,
// so the queue gets its only answer before the call returns. The tests use it to show that this
// status is reported and logged, yet the services behind it still start.
struct WarningService : Engine::Object, IInitializableService {
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete, OnError onError) override
    {
        onError(this, InitializationStatus::Warning);
    }
};
// Never reports.
struct SilentService : Engine::Object, IInitializableService {
    // Both callbacks are dropped, so the queue stays at this service: neither complete nor
    // stopped, and with no report for it.
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete, OnError) override {}
};
// Reports success before InitializeService returns. A queue holding nothing but this service is
// therefore finished when StartInitialization comes back, with no frame in between.
struct QuickService : Engine::Object, IInitializableService {
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete onComplete, OnError) override
    {
        onComplete();
    }
};
// The A/B endpoint on this machine, serving a manifest whose configuration switches the
// application off, for as long as it lives.
struct SwitchedOffManifest {
    // A member is destroyed after the destructor's body has run, so the peer still listens while
    // the build settings that point at it are withdrawn.
    Peers::ScriptedPeer peer;
    SwitchedOffManifest()
    {
        // The answer is scripted before the endpoint is published below, so no request can come in
        // ahead of it.
        peer.Script("/v2/android/brimrock.json",
                    {Peers::Reply(200, R"({"config": {"Version": "3", "Data": {"IsApplicationEnabled": false}}})")});
        Corvel::BuildSettings settings;
        // Only the base of the address goes into the settings. The scripted path is
        // /v2/android/brimrock.json, so the platform and project parts have to be added by whoever
        // asks, or the script is not met.
        settings.abTestEndpoint = peer.Url("/v2");
        Corvel::BuildSettings::SetCurrentForTests(settings);
    }
    // The stored manifest goes too: the data state outlives the test, and a later start
    // would keep the application switched off.
    ~SwitchedOffManifest()
    {
        // An empty optional takes the override away again, so later tests do not ask a peer that
        // is gone.
        Corvel::BuildSettings::SetCurrentForTests(std::nullopt);
        Corvel::DataStateService::Instance()->Remove(Modules::AbTest::AbTestService::AbServiceDataStorage);
        Corvel::DataStateService::Instance()->Remove(Modules::AbTest::ApiClient::AbTestManifestStorage);
    }
};

} // namespace LoadingTest

// The number in InitQueueServiceAttribute gives the place in the queue: WarningService 1,
// SilentService 2, QuickService 3. The expected report lists below depend on these numbers, so
// changing one changes which services are reached.
BRIM_TYPE(LoadingTest::WarningService, "LoadingTest",
          .Implements<IInitializableService>().Attribute(InitQueueServiceAttribute(1)))
BRIM_TYPE(LoadingTest::SilentService, "LoadingTest", .Implements<IInitializableService>().Attribute(InitQueueServiceAttribute(2)))
BRIM_TYPE(LoadingTest::QuickService, "LoadingTest", .Implements<IInitializableService>().Attribute(InitQueueServiceAttribute(3)))

namespace {

using FlowTest::FlowTestBase;

class ServicesInitializationTest : public FlowTestBase {
protected:
    // The configuration asset of the content, its list replaced.
    static void Configure(std::initializer_list<Engine::TypeId> services)
    {
        // The shared instance is edited in place. A call therefore belongs after SetUp and before
        // StartInitialization, and a test that wants the content's own list back has to set the
        // fixture up again.
        auto config = InitializationQueueConfiguration::Instance();
        config->serviceBindings.clear();
        // The order of the arguments does not decide the order of the start. Given QuickService
        // and then WarningService, the queue still runs WarningService first, because 1 comes
        // before 3.
        for (Engine::TypeId type : services) config->AddBinding(type->AssemblyQualifiedName(), nullptr, nullptr);
    }
    // Turns each report into its "type : status" text, in the order of Reports(). Comparing the
    // whole vector thus checks the order, the statuses and that no further service reported.
    static std::vector<std::string> Lines(const ServicesInitialization& init)
    {
        std::vector<std::string> out;
        for (const auto& report : init.Reports()) out.push_back(report.ToString());
        return out;
    }
};

// Without any content: no configuration asset.
class NoConfigurationTest : public FlowTestBase {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        // Points the engine at a directory beside the test's data directory, so dataDir_ must
        // already be set when this hook runs. It is created here because the content directory
        // should exist and merely hold no configuration.
        config.contentDir = dataDir_ + "-content";
        std::filesystem::create_directories(config.contentDir);
    }
};

} // namespace

TEST_F(ServicesInitializationTest, TheModulesGetTheirSettingsAndTheNotificationsAreSwitchedOn)
{
    auto& notifications = Modules::Notifications::NotificationManager::Instance();
    // Switched off first, so that the enabled state checked at the end can only come from the
    // start itself.
    notifications.SetAreNotificationsEnabled(false);
    ServicesInitialization init;
    // The completion callback may be empty. Everything below is read without settling the queue,
    // so the settings have to be registered during this call and not by a later step of the queue.
    init.StartInitialization({});

    auto analytics = std::dynamic_pointer_cast<Modules::Analytics::AnalyticsManagerSettings>(Services::AnalyticsManagerSettings());
    ASSERT_TRUE(analytics);
    // AppsFlyer, Firebase, Amplitude, each with its module's settings.
    ASSERT_EQ(analytics->Services().size(), 3u);
    // The casts go by position, so a changed order of the services gives a null pointer here and
    // ends the test at the assertion below, before any settings are read through it.
    auto appsFlyer = std::dynamic_pointer_cast<Modules::AppsFlyer::AppsFlyerAnalyticsServiceImplementor>(analytics->Services()[0]);
    auto firebase = std::dynamic_pointer_cast<Modules::Firebase::FirebaseAnalyticsServiceImplementor>(analytics->Services()[1]);
    auto amplitude = std::dynamic_pointer_cast<Modules::AmplitudeAnalytics::AmplitudeAnalyticsServiceImplementor>(analytics->Services()[2]);
    ASSERT_TRUE(appsFlyer && firebase && amplitude);
    EXPECT_EQ(appsFlyer->Settings().ApplicationIdentifier(), Modules::AppsFlyer::ZuAppsFlyerSettings::AppID());
    EXPECT_EQ(appsFlyer->Settings().DeveloperKey(), "") << "the asset's placeholder without a build setting";
    EXPECT_TRUE(appsFlyer->Settings().IsDebugEnabled()) << "the framework's debug switch";
    EXPECT_EQ(firebase->Settings(), Modules::Firebase::ZuFirebaseSettings::Instance());
    EXPECT_EQ(amplitude->Settings(), Modules::AmplitudeAnalytics::AmplitudeSettings::Instance());

    auto ads = std::dynamic_pointer_cast<Modules::Advertising::AdvertisingManagerSettings>(Services::AdvertisingManagerSettings());
    auto ab = std::dynamic_pointer_cast<Modules::AbTest::AbTestServiceSettings>(
        Services::GetService<Modules::AbTest::IAbTestServiceSettings>());
    ASSERT_TRUE(ads);
    ASSERT_TRUE(ab);
    auto info = std::dynamic_pointer_cast<Modules::Advertising::AdsNecessaryInfoServiceImplementation>(ads->AdvertisingInfo());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->NoAdsIdentifier(), "");
    EXPECT_TRUE(ads->AdServices().empty()) << "no ad service yet: every request is refused";
    EXPECT_FALSE(ads->AdAvailabilityParameters());
    EXPECT_FALSE(ads->AdvertisingPlacements());
    EXPECT_EQ(ads->FullScreenAdTimeoutSeconds(), 300.0);
    EXPECT_EQ(ab->ProjectName(), "brimrock");
    // The records the RequiredAbDataStorage asset lists come first, then the game's three.
    const auto& held = ab->TestsData();
    // Guards the unsigned subtraction below: with two records, 2 - 3 would wrap to a huge index.
    ASSERT_GE(held.size(), 3u);
    // Counted from the end, because the number of records from the asset may change. With five
    // held, for example, this is 2, and entries 2, 3 and 4 are the game's.
    const std::size_t game = held.size() - 3;
    ASSERT_EQ(ads->AbTestData().size(), 1u);
    EXPECT_EQ(held[game].second, ads->AbTestData()[0]) << "one advertising A/B object serves both";
    EXPECT_EQ(held[game].first, Engine::TypeOf<AdvertisingAbTestData>());
    EXPECT_EQ(held[game + 1].first, Engine::TypeOf<TemplateAbData>());
    EXPECT_EQ(held[game + 2].first, Engine::TypeOf<RemoteAvailabilityAbTestData>());
    auto adData = std::dynamic_pointer_cast<AdvertisingAbTestData>(ads->AbTestData()[0]);
    EXPECT_FALSE(adData->isNeedShowInterstitialInLevel);
    EXPECT_TRUE(adData->showInLevelInterstitialAfterFailMatch);

    EXPECT_TRUE(notifications.AreNotificationsEnabled());
    EXPECT_TRUE(notifications.IsSubscribed());
    EXPECT_TRUE(Engine::Sdk::LocalNotifications::Channel("default_channel")) << "switched on: the channel is registered";
}

// The analytics back-ends answer from their own threads (the native library's, the pool);
// the start waits for them between frames, so a boot takes the same frames with them as
// without them, and a run's end state does not move.
TEST_F(ServicesInitializationTest, TheBackEndsAnswersCostTheStartNoFrame)
{
    // Taken before the start, so that frames run by StartInitialization itself would count as
    // well.
    const auto frames = Engine::Time::FrameCount();
    ServicesInitialization init;
    int completed = 0;
    init.StartInitialization([&] { ++completed; });
    EXPECT_FALSE(init.IsComplete()) << "the queue waits at the dispatcher for the back-ends";
    // The return value is the number of frames stepped. Zero together with a completed queue means
    // that the wait for the back-ends happened between frames; the engine's own counter is
    // compared below as a second witness.
    EXPECT_EQ(init.SettleNetworkStart(), 0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Engine::Time::FrameCount(), frames);
    const auto lines = Lines(init);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Modules.Analytics.AnalyticsProcessor : Success"), lines.end());
}

TEST_F(ServicesInitializationTest, AWarningGoesOnAndAFailureStopsTheQueueForGood)
{
    struct Case {
        // Shown by SCOPED_TRACE, so a failure in the loop names its case.
        const char* name;
        // Run after the round's SetUp, since a list configured earlier would be lost with the old
        // engine.
        std::function<void()> arrange;
        bool completes;
        // The complete list of reports; for a stopped queue it ends with the service that failed.
        std::vector<std::string> lines;
        // Texts that must be among the logged errors. Other errors are not ruled out.
        std::vector<std::string> errors;
    };
    // Lives outside the loop because the peer has to answer until the second round has settled. It
    // is destroyed when the test body ends, before the fixture's last TearDown, while the data
    // state it cleans is still there.
    std::unique_ptr<LoadingTest::SwitchedOffManifest> switchedOff;
    const Case cases[] = {
        {"a warning",
         [] { Configure({Engine::TypeOf<LoadingTest::QuickService>(), Engine::TypeOf<LoadingTest::WarningService>()}); },
         true,
         // In queue order, not in the configuration's.
         {"LoadingTest.WarningService : Warning", "LoadingTest.QuickService : Success"},
         {"Error occured while initializing service LoadingTest.WarningService, status: Warning"}},
        {"the regional gate, switched off by the A/B manifest", [&switchedOff] { switchedOff = std::make_unique<LoadingTest::SwitchedOffManifest>(); },
         false,
         {"ZunKit.AdvertisingIdentifierService : Success", "ZunKit.CheckServerTimeService : Success",
          "Modules.AppsFlyer.PurchaseAnalyticsImplementor : Success", "Modules.InAppPurchase.StoreSettings : Success",
          "Modules.InAppPurchase.StoreManager : Success", "Modules.Analytics.AnalyticsManager : Success",
          "Modules.Corvel.DataState.DataStateService : Success", "Modules.Platform.SystemPopupService : Success",
          "Modules.Corvel.Scheduling.Scheduler : Success", "Modules.AbTest.AbTestService : Success",
          "Modules.Corvel.Statistics.StatisticsManager : Success", "Modules.Corvel.Geo.GeoService : Warning",
          "Modules.Analytics.AnalyticsProcessor : Success", "Modules.General.RemoteAvailabilityService : Failed"},
         {"Application is not allowed to run",
          "Error occured while initializing service Modules.General.RemoteAvailabilityService, status: Failed"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // GoogleTest calls SetUp once per test, not per round, so each round replaces the engine
        // by hand. The first TearDown matches GoogleTest's SetUp, and the last SetUp is matched by
        // GoogleTest's TearDown.
        TearDown();
        SetUp();
        tc.arrange();
        LogCapture capture;
        ServicesInitialization init;
        int completed = 0;
        init.StartInitialization([&] { ++completed; });
        // The second case needs this, as its manifest comes over the network. In the first the
        // queue is finished already and there is nothing to wait for.
        init.SettleNetworkStart();
        // Counted rather than flagged, so a callback that ran twice would fail too.
        EXPECT_EQ(completed, tc.completes ? 1 : 0);
        EXPECT_EQ(init.IsComplete(), tc.completes);
        EXPECT_EQ(init.IsStopped(), !tc.completes);
        // In the second case GeoService warns and two more services still report, while the Failed
        // after them is the last line: only that status ends the queue.
        EXPECT_EQ(Lines(init), tc.lines);
        for (const std::string& error : tc.errors) EXPECT_TRUE(capture.Contains(LogType::Error, error)) << error;
        // The gate's popup reaches the phone as a native dialog without buttons.
        const auto popups = sim->CallsTo("ZuActivityShowPopup");
        // An assertion and not an expectation, because the entries are indexed below. A completed
        // start must show no popup, a stopped one exactly one.
        ASSERT_EQ(popups.size(), tc.completes ? 0u : 1u);
        if (!popups.empty()) {
            EXPECT_EQ(popups[0].args[0], Engine::Sdk::JavaValue(std::string("Error")));
            EXPECT_EQ(popups[0].args[1], Engine::Sdk::JavaValue(std::string("Sorry, this game is unavailable in your country")));
        }
    }
}

TEST_F(ServicesInitializationTest, AServiceThatNeverReportsIsNamedEveryTenSecondsOfRealTime)
{
    // SilentService has place 2 and QuickService 3, so the silent one blocks the other, whose turn
    // does not come.
    Configure({Engine::TypeOf<LoadingTest::SilentService>(), Engine::TypeOf<LoadingTest::QuickService>()});
    LogCapture capture;
    ServicesInitialization init;
    init.StartInitialization({});
    // Neither complete nor stopped is the state of a queue that still waits; the two flags are not
    // opposites.
    EXPECT_FALSE(init.IsComplete());
    EXPECT_FALSE(init.IsStopped());
    // Game time stopped: the warning follows real time.
    Engine::Time::SetTimeScale(0.0f);
    // At 60 frames a second, ten seconds are 600 frames. After 599 the limit is just not reached.
    Engine::Runtime::Run(599);
    EXPECT_EQ(capture.Count(LogType::Warning), 0u);
    // Frame 601 is past the limit whichever way the sum of the frame times is rounded at 600.
    Engine::Runtime::Run(2);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[ServicesInitialization] Still waiting for LoadingTest.SilentService after 10 s"));
    // Brings the total to 1201 frames, a little over twenty seconds.
    Engine::Runtime::Run(600);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Still waiting for LoadingTest.SilentService after 20 s"));
    // One warning for each ten seconds passed, not one for each frame after the first ten.
    EXPECT_EQ(capture.Count(LogType::Warning), 2u);
    EXPECT_TRUE(init.Reports().empty());
    // The time scale is set through a static call and not owned by this test, so it is put back to
    // normal speed.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(ServicesInitializationTest, TheStartUpStepsRealTimeFramesOnlyWhileTheQueueWaits)
{
    // A budget of one second is given, yet the call returns without stepping, since a queue that
    // was not started has nothing pending.
    EXPECT_EQ(ServicesInitialization().SettleNetworkStart(1.0), 0) << "not started";
    {
        // The inner scope destroys this start before the engine under it is replaced below.
        Configure({Engine::TypeOf<LoadingTest::QuickService>()});
        ServicesInitialization done;
        done.StartInitialization({});
        EXPECT_EQ(done.SettleNetworkStart(1.0), 0) << "nothing waits";
    }
    TearDown();
    SetUp();
    Configure({Engine::TypeOf<LoadingTest::SilentService>()});
    ServicesInitialization waiting;
    waiting.StartInitialization({});
    const long long before = Engine::Time::FrameCount();
    const int frames = waiting.SettleNetworkStart(0.1);
    // Holds the returned number against the engine's counter, so it must be the frames really run
    // and not an estimate from the budget.
    EXPECT_EQ(Engine::Time::FrameCount() - before, frames);
    // Each frame takes a frame's length of real time: 0.1 s holds at most seven.
    EXPECT_GE(frames, 1);
    // 0.1 s at 60 frames a second is six frames, and one more can begin before the limit is
    // noticed. A slow machine fits fewer in, which is why the lower bound is only one.
    EXPECT_LE(frames, 7);
}

TEST_F(NoConfigurationTest, WithoutAQueueConfigurationLoadingGoesOnWithAWarning)
{
    LogCapture capture;
    ServicesInitialization init;
    int completed = 0;
    init.StartInitialization([&] { ++completed; });
    // Called back within StartInitialization, with no settling: a missing configuration counts as
    // a queue with nothing in it.
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(init.IsComplete());
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[ServicesInitialization] No InitializationQueueConfiguration"));
    // The missing asset must stay a warning; an error is what the other tests expect for a service
    // that reports a problem.
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}

namespace {
class LoadingStateTest : public FlowTestBase {};
} // namespace

TEST_F(LoadingStateTest, TheLoadingScreenCoversTheLoadAndIsHiddenBeforeTheMenu)
{
    // All three streams write into one list, so the order between state changes and the screen's
    // events is checked, not just that each happened.
    std::vector<std::string> seen;
    // Kept outside the callback because the state handler reads it later, after the callback has
    // returned.
    std::shared_ptr<UiViewLoadingStartPresenter> loading;
    Engine::CompositeDisposable subscriptions;
    // The callback runs before the first state is entered. Subscribing after BootMain returned
    // would miss "enter LoadingCore".
    auto container = BootMain([&](Engine::DiContainer& c) {
        loading = c.Resolve<UiViewLoadingStartPresenter>();
        auto states = c.Resolve<IStateChangeController>();
        Engine::AddTo(states->OnEnterState()->Subscribe([&](EGameState s) {
            // Records whether the screen is up at the very moment of entry: LoadingCore is
            // expected with the suffix, InMenu without it.
            seen.push_back("enter " + ToString(s) + (loading->IsShow() ? " (loading shown)" : ""));
        }), subscriptions);
        Engine::AddTo(loading->OnShow()->Subscribe([&] { seen.push_back("loading shown"); }), subscriptions);
        Engine::AddTo(loading->OnHide()->Subscribe([&] { seen.push_back("loading hidden"); }), subscriptions);
    });
    ASSERT_TRUE(container);
    // The screen is up from the scene's first frame; loading shows it again and hides it
    // before the menu is entered.
    EXPECT_EQ(seen, (std::vector<std::string>{"enter LoadingCore (loading shown)", "loading shown", "loading hidden",
                                              "enter InMenu"}));
    auto controller = container->Resolve<LoadingCoreStateController>();
    EXPECT_TRUE(controller->SoundManager()) << "the sound manager is made once loading is done";
    // The container is destroyed before the subscriptions, being declared later, so they are ended
    // here to keep events of its teardown from the handlers.
    subscriptions.Dispose();
}

TEST_F(LoadingStateTest, WhileTheGameplayTutorialRunsTheFirstBattleStartsAtOnce)
{
    // Switched on before the boot, because the way out of loading is chosen during it.
    auto tutorial = SetTutorialEnabled(true);
    ASSERT_TRUE(tutorial);
    std::vector<EGameState> entered;
    Engine::CompositeDisposable subscriptions;
    auto container = BootMain([&](Engine::DiContainer& c) {
        Engine::AddTo(c.Resolve<IStateChangeController>()->OnEnterState()->Subscribe([&](EGameState s) { entered.push_back(s); }),
                      subscriptions);
    });
    ASSERT_TRUE(container);
    // The exact list also shows that InMenu is not passed through on the way to the battle.
    EXPECT_EQ(entered, (std::vector<EGameState>{EGameState::LoadingCore, EGameState::InGame}));
    subscriptions.Dispose();
}

TEST_F(LoadingStateTest, AQueueStoppedByAnErrorLeavesTheStateAtLoadingCore)
{
    // Declared first and so destroyed last: the peer answers for as long as the booted container
    // exists.
    LoadingTest::SwitchedOffManifest switchedOff;
    LogCapture capture;
    auto container = BootMain();
    ASSERT_TRUE(container);
    ASSERT_TRUE(BrimTest::StepUntil([&] {
        auto loading = container->Resolve<LoadingCoreStateController>();
        // Initialization() can still be null in the early steps, before the loading state has made
        // it, so it is tested before it is used.
        return loading->Initialization() && loading->Initialization()->IsStopped();
    }));
    // Checked only once the queue has stopped. Earlier the state would be LoadingCore in a healthy
    // start too, and the check would prove nothing.
    EXPECT_EQ(container->Resolve<IStateChangeController>()->State(), EGameState::LoadingCore);
    auto loading = container->Resolve<LoadingCoreStateController>();
    ASSERT_TRUE(loading->Initialization());
    EXPECT_TRUE(loading->Initialization()->IsStopped());
    EXPECT_TRUE(container->Resolve<UiViewLoadingStartPresenter>()->IsShow()) << "the loading screen stays";
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "Error occured while initializing service Modules.General.RemoteAvailabilityService, status: Failed"));
}
