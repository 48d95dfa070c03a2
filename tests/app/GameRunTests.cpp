// The main job's game path end to end over the repository's content: the Main scene
// boots through the project and scene installers and the loading state into the menu,
// with the state changes and the queued services reported as they happen and the default
// party in use; the developer menu's cards and chests in the summary; its texts,
// hints and confirm questions as a script and a dump see them; with the build's settings
// pointing at local geo and time peers, the platform services use them while the
// start-up waits in real time.
#include "app/brimrock/GameRun.h"
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "devtools/game/UaService.h"
#include "devtools/peers/LocalPeers.h"
#include "devtools/headless/Autopick.h"
#include "devtools/headless/Autopilot.h"
#include "devtools/headless/UiDriver.h"
#include "devtools/headless/UiInspector.h"
#include "devtools/headless/UiScript.h"
#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/DevContent.h"
#include "devtools/uamenu/DevMenuHost.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "engine/core/Objects.h"
#include "engine/di/Context.h"
#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/NumberText.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/io/File.h"
#include "engine/log/LogCapture.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/ui/UiSnapshot.h"
#include "framework/common/BuildSettings.h"
#include "framework/startup/Services.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/GameData.h"
#include "game/flow/LocalStorageDao.h"
#include "game/flow/Player.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/core/ISoundService.h"
#include "modules/analytics/AnalyticsProcessor.h"
#include "modules/audio/SoundManager.h"
#include "platform/native/AdvertisingIdentifierService.h"
#include "platform/native/CheckServerTimeService.h"
#include "platform/native/NativeSimulation.h"
#include "platform/native/ZuApplicationStateRegister.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/support/UiOverlap.h"
#include "ui/menu/UiViewLoadingStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

namespace {

// Fixture for the tests in this file: it owns one GameRun and gathers each line the run prints, so
// a test can compare the printed state changes and service results with an expected list. The data
// folder, the runtime's set-up and the tutorial switch are used from its base.
class GameRunTest : public FlowTest::FlowTestBase {
protected:
    // The run goes first, while whatever the base set up is still there for its destructor. A test
    // that has already reset the run loses nothing here, because resetting an empty unique_ptr
    // does nothing.
    void TearDown() override
    {
        run.reset();
        FlowTestBase::TearDown();
    }

    // Starts the scene and lets its module start end (the analytics back-ends report from
    // other threads; the wait for them takes no frame).
    bool Boot(const std::string& scene = "Main")
    {
        // The start's result is kept and returned unchanged: settling runs after a failed start
        // too, and its own result is dropped. A test that must look at the state while the network
        // is still awaited calls run->Start itself instead.
        const bool started = run->Start(scene);
        run->SettleNetworkStart();
        return started;
    }

    // The callback holds the fixture's address and appends to `printed`, which is declared after
    // `run`. It is therefore built later and destroyed earlier than the run, so no line may be
    // printed while the run is being constructed, and TearDown has to drop the run before the
    // members go.
    std::unique_ptr<Brimrock::GameRun> run = std::make_unique<Brimrock::GameRun>([this](const std::string& line) {
        printed.push_back(line);
    });
    std::vector<std::string> printed;
};

} // namespace

TEST_F(GameRunTest, TheMainSceneBootsIntoTheMenuAndReportsEveryStep)
{
    // Made before Boot, so that the counts and searches below cover the whole start and not only
    // what is logged once the menu is up.
    Engine::LogCapture capture;
    ASSERT_TRUE(Boot());
    EXPECT_EQ(run->State(), Brimrock::Flow::EGameState::InMenu);
    EXPECT_FALSE(run->IsStopped());
    // The whole vector is compared, so a missing, extra or reordered line fails the test. The
    // services stand between the two state lines: the menu is entered after the last of them has
    // reported. The geo service's Warning does not hold this back.
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "state: None -> LoadingCore",
                           "service ZunKit.AdvertisingIdentifierService : Success",
                           "service ZunKit.CheckServerTimeService : Success",
                           "service Modules.AppsFlyer.PurchaseAnalyticsImplementor : Success",
                           "service Modules.InAppPurchase.StoreSettings : Success",
                           "service Modules.InAppPurchase.StoreManager : Success",
                           "service Modules.Analytics.AnalyticsManager : Success",
                           "service Modules.Corvel.DataState.DataStateService : Success",
                           "service Modules.Platform.SystemPopupService : Success",
                           "service Modules.Corvel.Scheduling.Scheduler : Success",
                           "service Modules.AbTest.AbTestService : Success",
                           "service Modules.Corvel.Statistics.StatisticsManager : Success",
                           "service Modules.Corvel.Geo.GeoService : Warning",
                           "service Modules.Analytics.AnalyticsProcessor : Success",
                           "service Modules.General.RemoteAvailabilityService : Success",
                           "service Modules.Analytics.SamplingService : Success",
                           "service Modules.Advertising.AdvertisingManager : Success",
                           "service Modules.Sound.SoundManager : Success",
                           "state: LoadingCore -> InMenu",
                       }));
    EXPECT_EQ(run->Summary(), "state InMenu, soft 0, hard 0, chapter 0, level 1, cards 3, deck [1 2 3], chests []")
        << "the default party in use; without the tutorial the first plain battle is next";
    EXPECT_TRUE(Modules::General::Services::GetService<ZunKit::IAdvertisingIdentifier>());
    EXPECT_TRUE(Modules::General::Services::GetService<ZunKit::IServerTimeChecker>());
    // Boot has already settled the start once, so this second call finds nothing outstanding and
    // gives 0. The test with local peers shows the other case, a result above 0 while a lookup is
    // on its way.
    EXPECT_EQ(run->SettleNetworkStart(5.0), 0) << "nothing waits for the network";
    ASSERT_TRUE(Modules::General::Services::StoreManager());
    Engine::Runtime::Step(); // the platform answers on the main thread's queue
    EXPECT_TRUE(Modules::General::Services::StoreManager()->IsInitialized()) << "online: the store's platform started";
    EXPECT_TRUE(capture.ContainsAny("StoreManager: 0 of 0 catalogue items are actual"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Log, "No time server is set: the server-time check is skipped"));
    // Without a geo endpoint the lookup warns, and the queue reports the Warning as an error
    // line; nothing else goes wrong.
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "[GeoService] No geo endpoint or credential is set"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error,
                                 "Error occured while initializing service Modules.Corvel.Geo.GeoService, status: Warning"));
    // Lets the menu run on a little before the log is looked through, so an error that comes just
    // after the start is caught as well.
    Engine::Runtime::Run(3);
    // Looks through errors and exceptions alike and passes over those that name the geo service,
    // whose failed lookup is expected here. Each remaining entry becomes a failure with its own
    // text, so one run shows all of them.
    for (const auto& e : capture.Entries())
        if ((e.type == Engine::LogType::Error || e.type == Engine::LogType::Exception) &&
            e.message.find("Modules.Corvel.Geo.GeoService") == std::string::npos)
            ADD_FAILURE() << e.message;
    // The content's tutorial makes its steps (switched off here, they never run).
    EXPECT_FALSE(capture.Contains(Engine::LogType::Warning, Brimrock::Flow::UiViewTutorialPresenter::NoStepsWarning));
    // One warning in the entire capture: together with the search for the geo text above, this
    // proves that no other service or screen warned during the start.
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 1u) << "the geo lookup's alone";
}

TEST_F(GameRunTest, TheMenusSoundsPlayThroughTheOneManagerTheStartUpQueueMade)
{
    Engine::LogCapture capture;
    ASSERT_TRUE(Boot());
    auto* manager = Modules::Audio::SoundManager::InstanceIfExist();
    ASSERT_TRUE(manager);
    // The registry hands out the interface, so the singleton is converted to that interface before
    // the addresses are compared. With several base classes the converted pointer may differ from
    // the object's own address, and comparing without the conversion would be wrong.
    EXPECT_EQ(Modules::General::Services::SoundManager().get(), static_cast<Modules::General::ISoundManager*>(manager))
        << "the registry's manager is the singleton";
    EXPECT_EQ(Engine::FindObjectsOfType<Modules::Audio::SoundManager>().size(), 1u)
        << "loading took the queue's manager instead of making its own";
    // Stops the test when no sound is active, because calling back() on an empty list is
    // undefined. The newest sound is expected last in the list, which is how the menu's music and
    // then the button's click are found.
    ASSERT_FALSE(manager->ActiveSounds().empty());
    EXPECT_EQ(manager->ActiveSounds().back()->GetGameObject()->Name(), "music_menu") << "the menu's music";
    Brimrock::Services::ServicesHub::Instance().SoundService()->PlaySound("button_click", Engine::Vector3::zero);
    EXPECT_EQ(manager->ActiveSounds().back()->GetGameObject()->Name(), "button_click")
        << "the game's sound service plays through it";
    EXPECT_FALSE(capture.Contains(Engine::LogType::Warning, "SingletonComponent"));
    EXPECT_FALSE(capture.Contains(Engine::LogType::Warning, "Create singleton"));
}

TEST_F(GameRunTest, LocalPeersServeTheGeoLookupAndTheTimeCheckWhileLoadingWaits)
{
    Peers::ScriptedPeer peer;
    ASSERT_TRUE(peer.Bound());
    // The peer and the build's settings get the same key text, since the peer's side and the
    // game's side of the geo request have to agree. The last check of the test makes sure that
    // this text appears in no captured log entry.
    Peers::GeoTimeOptions options;
    options.countryCode = "NO";
    options.authKey = "bm3bwVp1fECcga==";
    options.time = "2031-05-06T07:08:09.010Z";
    Peers::ServeGeoAndTime(peer, options);
    Corvel::BuildSettings settings;
    // One peer plays both servers: the geo lookup goes to a path below it, the time check to its
    // origin. That is why its request count of 2 at the end covers both services.
    settings.geoEndpoint = peer.Url("/api");
    settings.geoAuthKey = "bm3bwVp1fECcga==";
    settings.timeServer = peer.Origin();
    // The settings have to be in place before the scene starts, because the start-up queue makes
    // the geo and time services during Start. Set later, they would meet a lookup that had already
    // warned about its missing endpoint.
    Corvel::BuildSettings::SetCurrentForTests(settings);
    ZunKit::StartNativeSimulator();

    Engine::LogCapture capture;
    // Start is called directly and not through Boot: Boot would settle the network before
    // returning, and the LoadingCore state checked next could no longer be seen.
    ASSERT_TRUE(run->Start("Main"));
    EXPECT_EQ(run->State(), Brimrock::Flow::EGameState::LoadingCore) << "the lookup is on its way";
    // Waits up to five seconds for the two answers to arrive and lets the loading go on. The
    // result is above 0 because there was something to wait for this time.
    EXPECT_GT(run->SettleNetworkStart(5.0), 0);
    EXPECT_EQ(run->State(), Brimrock::Flow::EGameState::InMenu);
    // Only the line that differs from a start without peers is looked up: Success in place of
    // Warning. The order of the whole list is pinned by the boot test.
    EXPECT_NE(std::find(printed.begin(), printed.end(), "service Modules.Corvel.Geo.GeoService : Success"), printed.end());
    EXPECT_EQ(printed.back(), "state: LoadingCore -> InMenu");
    // The same summary as after a start without a geo endpoint, with the country added at its end.
    // The country therefore appears only once a lookup has brought one.
    EXPECT_EQ(run->Summary(), "state InMenu, soft 0, hard 0, chapter 0, level 1, cards 3, deck [1 2 3], chests [], country NO");
    // The peer's text ends in 09.010Z, which is 9 seconds and 10 milliseconds in UTC; hence the
    // arguments 9 and 10 after the minute. The fraction must survive the trip through the
    // server-time check.
    EXPECT_EQ(ZunKit::CheckServerTimeService::LastRealUtcTime(),
              Engine::DateTime(2031, 5, 6, 7, 8, 9, 10, Engine::DateTimeKind::Utc));
    EXPECT_EQ(peer.Count(), 2u);
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u);
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 0u);
    EXPECT_FALSE(capture.ContainsAny("bm3bwVp1fECcga=="));
}

namespace {

// Turns script text into the commands a driver takes, one command a line. A line that does not
// parse fails the test with the parser's message, but the function still returns what it has: the
// fatal ASSERT macros cannot be used in a function that returns a value.
std::vector<Brimrock::Headless::UiScriptCommand> Script(const std::string& text)
{
    std::vector<Brimrock::Headless::UiScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(Brimrock::Headless::UiScript::Parse(text, commands, error)) << error;
    return commands;
}

} // namespace

TEST_F(GameRunTest, AScriptDrivesTheGamesStatesPauseClockAndDeveloperMenu)
{
    std::string err;
    // The driver's ordinary output is thrown away here, while its error text is gathered so that a
    // failed script explains itself in the check on Finish.
    Brimrock::Headless::UiDriver driver({}, [](const std::string&) {}, [&](const std::string& e) { err += e; });
    // Each command leaves a trace for a check below: the coins, the chest and the Heal card in the
    // summary, the resumed time scale, the moved clock. The second `state InGame` asks for the
    // state the game is already in, which is still carried out and reported as a change from
    // InGame to InGame.
    driver.SetCommands(Script("wait-state InMenu 1\n"
                              "dev add-coins 100\n"
                              "dev add-chest Data_Chest_Infos_Wooden\n"
                              "dev add-shards Heal\n"
                              "dev skip-chest-timer\n"
                              "pause\n"
                              "expect-state InMenu\n"
                              "resume\n"
                              "clock +3600\n"
                              "state InGame\n"
                              "expect-state InGame\n"
                              "state InGame\n"
                              "quit 0\n"));
    ASSERT_TRUE(Boot());
    // Read before the driver starts, so the difference taken at the end contains the script's jump
    // of the clock.
    const std::int64_t wallStart = Engine::Clock::UtcNowTicks();
    driver.Start();
    // The second argument limits the number of frames. A script that hangs therefore ends as a
    // failed check on Finish and does not block the test run.
    Engine::Runtime::RunUntil([&] { return driver.Stopped(); }, 60);
    EXPECT_EQ(driver.Finish(), 0) << err;
    EXPECT_EQ(run->State(), Brimrock::Flow::EGameState::InGame);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "resumed";
    // The soft currency is the 100 coins added, and the fourth card joins the default three
    // through its shards. The chest still shows its 900 s although the clock moved on by 3600 s,
    // because its timer does not run while it is locked.
    EXPECT_EQ(run->Summary(), "state InGame, soft 100, hard 0, chapter 0, level 1, cards 4, deck [1 2 3], chests "
                              "[Data_Chest_Infos_Wooden Lock 900 s]")
        << "the spell card comes with its shards; a locked chest keeps its whole timer";
    // A tick is 100 ns, so one second is 10,000,000 ticks and the script's hour is 36,000,000,000.
    // The comparison is "at least", since the frames played add a little time of their own.
    EXPECT_GE(Engine::Clock::UtcNowTicks() - wallStart, 3600LL * 10000000LL);
    EXPECT_EQ(printed.back(), "state: InGame -> InGame");
}

// The developer menu's coins saturate; an amount the command cannot take is refused in one
// line, and the script fails with its screen code.
TEST_F(GameRunTest, DeveloperCoinsSaturateAndANegativeAmountIsRefused)
{
    ASSERT_TRUE(Boot());
    // Plays one script with a driver of its own and gives back its exit code. The code is empty
    // when the script ran to its end without a quit, and 6 when a command failed. Waiting for
    // Stopped alone would run into the frame limit, as these scripts have no quit.
    auto play = [](const std::string& script, std::string& err) {
        Brimrock::Headless::UiDriver driver({}, [](const std::string&) {}, [&](const std::string& e) { err += e; });
        driver.SetCommands(Script(script));
        driver.Start();
        Engine::Runtime::RunUntil([&] { return driver.Stopped() || driver.ScriptDone(); }, 120);
        return driver.Finish();
    };
    std::string err;
    // The two amounts add up to 4294967294, twice what a signed 32-bit number can hold. The
    // balance must stay at 2147483647 and not wrap to a negative number.
    EXPECT_EQ(play("wait-state InMenu 1\ndev add-coins 2147483647\ndev add-coins 2147483647\nsave\n", err),
              std::nullopt)
        << err;
    EXPECT_NE(run->Summary().find("soft 2147483647,"), std::string::npos) << run->Summary();
    // Reads the saved copies through a storage object of its own, so the value compared is the one
    // in the file and not the one the running game holds.
    const auto stored = Brimrock::Flow::GameDataLocalStorage(Brimrock::Flow::GameDataFileName, nullptr).ReadCopies();
    ASSERT_TRUE(stored.Chosen());
    EXPECT_EQ(stored.Chosen()->PlayerVo->CurrencySoft, 2147483647);

    // One amount below the range, one exactly a single coin above it, and one too long even for a
    // 64-bit number. All three must end in the same message, so the parser may neither wrap nor
    // cut a number that is too large.
    for (const char* amount : {"-5", "2147483648", "99999999999999999999999"}) {
        SCOPED_TRACE(amount);
        std::string refused;
        EXPECT_EQ(play(std::string("dev add-coins ") + amount + "\n", refused), 6);
        EXPECT_EQ(refused, std::string("brimrock: script line 1: dev add-coins ") + amount +
                               ": the amount must be from 0 to 2147483647\n");
        // A refused command leaves the balance as the first script made it, with nothing added and
        // nothing taken.
        EXPECT_NE(run->Summary().find("soft 2147483647,"), std::string::npos) << run->Summary();
    }
}

TEST_F(GameRunTest, AStateThatIsNotReachedInTimeFailsTheScript)
{
    std::string err;
    Brimrock::Headless::UiDriver driver({}, [](const std::string&) {}, [&](const std::string& e) { err += e; });
    // Nothing in this script starts a battle, so the game stays in the menu and the half second
    // must run out.
    driver.SetCommands(Script("wait-state InGame 0.5\n"));
    ASSERT_TRUE(Boot());
    driver.Start();
    // There is no quit in the script, so reaching Stopped shows that the failed wait ended the run
    // by itself. The frame limit of 120 leaves room beyond the half second asked for.
    Engine::Runtime::RunUntil([&] { return driver.Stopped(); }, 120);
    EXPECT_EQ(driver.Finish(), 6);
    EXPECT_NE(err.find("script line 1: wait-state InGame 0.5: the state is InMenu after 0.5 s"), std::string::npos) << err;
}

TEST_F(GameRunTest, TheRunsWallClockStartsWhereTheCommandLineSaysOrTheRunDoesNotStart)
{
    std::string err;
    Brimrock::Headless::UiDriverOptions bad;
    bad.utcStart = "May the first";
    Brimrock::Headless::UiDriver refused(bad, [](const std::string&) {}, [&](const std::string& e) { err += e; });
    // A start time that cannot be read is refused while loading, before a scene is touched. Finish
    // then gives 2, the code for a bad command line or script, as opposed to 6 for a command that
    // fails while it runs.
    EXPECT_FALSE(refused.Load());
    EXPECT_EQ(refused.Finish(), 2);
    EXPECT_NE(err.find("--utc-start 'May the first' is not an ISO 8601 date and time"), std::string::npos) << err;

    Brimrock::Headless::UiDriverOptions good;
    good.utcStart = "2024-05-01T09:00:00Z";
    Brimrock::Headless::UiDriver driver(good, [](const std::string&) {}, [&](const std::string& e) { err += e; });
    // As in the main job: the driver loads before the runtime starts with the run's clock.
    Engine::Runtime::Shutdown();
    // Load puts the run's clock in place and Initialize has to keep it. The fixture's own runtime
    // was shut down first, as a runtime already started would have taken its time from elsewhere.
    ASSERT_TRUE(driver.Load());
    Engine::RuntimeConfig config;
    // The same content and data folders as the fixture uses, so the runtime that TearDown finds is
    // an ordinary one apart from its clock.
    config.contentDir = BrimTest::ContentDir();
    config.persistentDataDir = dataDir_;
    Engine::Runtime::Initialize(config);
    Engine::DateTime expected;
    ASSERT_TRUE(Engine::DateTime::TryParseIso8601("2024-05-01T09:00:00Z", expected));
    // An exact comparison is possible because no frame has been stepped since Initialize. Any step
    // in between would move the clock away from the start time.
    EXPECT_EQ(Engine::Clock::UtcNowTicks(), expected.Ticks());
}

TEST_F(GameRunTest, AScriptSendsTheGameToTheBackgroundAndBackAndReadsTheNativeCalls)
{
    // The simulator is started before Boot, so that the services made during the start-up already
    // talk to it and their calls are on its record when the script asks for them.
    ZunKit::StartNativeSimulator();
    std::vector<bool> switches;
    ZunKit::ZuApplicationStateRegister::AddOnApplicationEnteredBackground([&](bool background) { switches.push_back(background); });
    std::string out;
    std::string err;
    Brimrock::Headless::UiDriver driver({}, [&](const std::string& o) { out += o; }, [&](const std::string& e) { err += e; });
    // The waits give the game frames in which to hear of each switch: one while it is in the
    // background and one after the network has gone. The two listing commands come last, so their
    // output holds everything the earlier commands caused.
    driver.SetCommands(Script("wait-state InMenu 1\n"
                              "background\n"
                              "wait 0.1\n"
                              "foreground\n"
                              "network none\n"
                              "wait 0.1\n"
                              "native-calls\n"
                              "notifications\n"
                              "quit 0\n"));
    ASSERT_TRUE(Boot());
    driver.Start();
    Engine::Runtime::RunUntil([&] { return driver.Stopped(); }, 120);
    EXPECT_EQ(driver.Finish(), 0) << err;
    // One notice on the way out, true, and one on the way back, false. A switch reported twice
    // would make the list longer and fail.
    EXPECT_EQ(switches, (std::vector<bool>{true, false}));
    EXPECT_NE(out.find("brimrock: native call: "), std::string::npos) << out;
    // The game's reminder was scheduled on the way out and cancelled on the way back.
    EXPECT_NE(out.find("brimrock: notifications scheduled: 1\nbrimrock: notification RemindPlay 'The forest is waiting' at "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("brimrock: notifications: send 1 on default_channel: \"The forest is waiting\""), std::string::npos) << out;
    // The last "cancel all" has to sit exactly at the end of the output. That makes it the final
    // thing the notifications did, so nothing was scheduled again after the return.
    EXPECT_EQ(out.rfind("brimrock: notifications: cancel all\n"), out.size() - std::string("brimrock: notifications: cancel all\n").size())
        << out;
}

// The manager runs without an ad service, as on a device: the script's requests are
// refused, NoInternet once the network is gone, and no availability report is sent.
TEST_F(GameRunTest, AScriptsAdRequestsAreRefusedAndNoInternetWithoutTheNetwork)
{
    ZunKit::StartNativeSimulator();
    std::string out;
    std::string err;
    Brimrock::Headless::UiDriver driver({}, [&](const std::string& o) { out += o; }, [&](const std::string& e) { err += e; });
    driver.SetCommands(Script("wait-state InMenu 1\n"
                              "ad RewardedVideo\n"
                              "ad Interstitial Background\n"
                              "network none\n"
                              "wait 0.1\n"
                              "ad RewardedVideo\n"
                              "ad Banner\n"
                              "quit 0\n"));
    ASSERT_TRUE(Boot());
    // Checked before the script runs: without a manager the requests below would prove nothing
    // about how it refuses them.
    ASSERT_TRUE(Modules::General::Services::AdvertisingManager()) << "made by the start-up queue";
    int availabilityReports = 0;
    // The listener counts through a reference to a local variable. It is disconnected by its token
    // at the end of the test, before that variable goes out of scope.
    const auto token = Modules::Analytics::AnalyticsProcessor::OnEventRouted().Connect(
        [&](const Modules::Analytics::RoutedEvent& e) {
            if (e.eventName.find("availability_check") != std::string::npos) ++availabilityReports;
        });
    driver.Start();
    Engine::Runtime::RunUntil([&] { return driver.Stopped(); }, 120);
    EXPECT_EQ(driver.Finish(), 0) << err;
    // The whole output is compared, one line a request in the script's order. A request without a
    // placement is reported under 'Default', one with a placement under its own name. The first
    // two come before the network is cut, the last two after it.
    EXPECT_EQ(out, "brimrock: ad RewardedVideo 'Default': NotAvailable\n"
                   "brimrock: ad Interstitial 'Background': NotAvailable\n"
                   "brimrock: ad RewardedVideo 'Default': NoInternet\n"
                   "brimrock: ad Banner 'Default': NoInternet\n");
    EXPECT_EQ(availabilityReports, 0);
    Modules::Analytics::AnalyticsProcessor::OnEventRouted().Disconnect(token);
}

// The game hears of a return to the front on the next frame; `foreground` ends only once
// it has, so a command right after it sees the return handled (here: the reminder that was
// scheduled on the way out is cancelled).
TEST_F(GameRunTest, ForegroundEndsOnceTheGameHasHandledTheReturn)
{
    ZunKit::StartNativeSimulator();
    std::vector<bool> switches;
    ZunKit::ZuApplicationStateRegister::AddOnApplicationEnteredBackground([&](bool background) { switches.push_back(background); });
    std::string out;
    std::string err;
    Brimrock::Headless::UiDriver driver({}, [&](const std::string& o) { out += o; }, [&](const std::string& e) { err += e; });
    // No wait stands between `foreground` and `notifications`, unlike in the test of the native
    // calls. If `foreground` ended in the frame it was issued, the listing would run before the
    // game had cancelled its reminder.
    driver.SetCommands(Script("wait-state InMenu 1\n"
                              "background\n"
                              "foreground\n"
                              "notifications\n"
                              "quit 0\n"));
    ASSERT_TRUE(Boot());
    driver.Start();
    Engine::Runtime::RunUntil([&] { return driver.Stopped(); }, 120);
    EXPECT_EQ(driver.Finish(), 0) << err;
    EXPECT_EQ(switches, (std::vector<bool>{true, false}));
    const std::string last = "brimrock: notifications: cancel all\n";
    // Guards the subtraction in the next check: sizes are unsigned, so an output shorter than the
    // expected line would give a huge start position and make substr throw.
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last) << out;
}

TEST_F(GameRunTest, TheLoadingScreenShowsItsEnglishTextAndAnotherLanguageMustBeOffered)
{
    ASSERT_TRUE(Boot());
    auto* context = Engine::FindObjectOfType<Engine::SceneContext>(true);
    ASSERT_TRUE(context);
    // Loading ends inside the scene's load; shown again, the screen has its English text.
    context->Container().Resolve<Brimrock::Flow::UiViewLoadingStartPresenter>()->Show();
    EXPECT_NE(Brimrock::Headless::UiInspector::DumpText().find("TextLoading \"Loading...\""), std::string::npos)
        << Brimrock::Headless::UiInspector::DumpText();

    // Begins after the loading screen has been shown again, so the single error counted at the end
    // can only come from the changes of language.
    Engine::LogCapture capture;
    // The call gives true even though no Russian texts exist: the refusal shows in the logged
    // error and in the screen keeping its English text. The result alone must therefore not be
    // read as "the language has changed".
    EXPECT_TRUE(run->ChangeLanguage(Engine::SystemLanguage::Russian));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error,
                                 "LocalizationProvider ChangeLanguage Localization not found for language = Russian"));
    EXPECT_NE(Brimrock::Headless::UiInspector::DumpText().find("\"Loading...\""), std::string::npos);
    EXPECT_TRUE(run->ChangeLanguage(Engine::SystemLanguage::English));
    // Still the one error from the Russian attempt, so going back to English was accepted without
    // a complaint.
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u);
}

TEST_F(GameRunTest, AScriptShowsAHintAndAsksConfirmQuestions)
{
    std::string out;
    std::string err;
    Brimrock::Headless::UiDriver driver({}, [&](const std::string& o) { out += o; }, [&](const std::string& e) { err += e; });
    // In these strings "\\n" reaches the script as a backslash and an n and makes a line break
    // inside the shown text, while "\n" ends the command. In a confirm the part before the bar is
    // the title and the part after it the question; the second confirm has a title only.
    driver.SetCommands(Script("hint Can't buy\\nNot enough money\n"
                              "wait 0.6\n"
                              "expect-text Can't buy\n"
                              "wait 2\n"
                              "confirm Start the battle? | All chest slots are full.\\nStart anyway?\n"
                              "wait 0.6\n"
                              "expect-text Start anyway?\n"
                              "tap ButtonOk\n"
                              "wait 0.1\n"
                              "confirm Again\n"
                              "tap ButtonCancel\n"
                              "quit 0\n"));
    ASSERT_TRUE(Boot());
    driver.Start();
    Engine::Runtime::RunUntil([&] { return driver.Stopped(); }, 600);
    EXPECT_EQ(driver.Finish(), 0) << err;
    // The answers are reported under the title of the window they belong to, in the order given:
    // OK for the first, Cancel for the second. Nothing else in the script writes output, so the
    // comparison can be exact.
    EXPECT_EQ(out, "brimrock: confirm 'Start the battle?': OK\nbrimrock: confirm 'Again': Cancel\n");
    // Gives the second window its last moments to close before the shown texts are searched. No
    // command closed the hint; it has to have gone by itself.
    Engine::Runtime::Run(1);
    // The hint closed and the windows went; the menu's map stays.
    for (const std::string& text : Brimrock::Headless::UiInspector::ShownTexts())
        for (const char* gone : {"Can't buy", "Start anyway?", "Again", "OK"}) EXPECT_EQ(text.find(gone), std::string::npos) << text;
}

// The chest-slots question as the game asks it is longer than a line of its window: a
// picture shows it wrapped, every word of it inside the window's body.
TEST_F(GameRunTest, APicturedConfirmWindowShowsItsWholeQuestionInsideItsBody)
{
    const std::string question =
        "All chest slots are full. A chest won in this battle will find no slot. Play anyway?";
    std::string err;
    Brimrock::Headless::UiDriver driver({}, {}, [&](const std::string& e) { err += e; });
    // The question is put into the command unchanged, so the text searched for below is the one
    // asked. The wait of 5 holds the window open while the frames are searched; the quit ends the
    // run should the window never come up.
    driver.SetCommands(Script("confirm Start the battle? | " + question + "\nwait 5\nquit 0\n"));
    ASSERT_TRUE(Boot());
    driver.Start();
    // Both are copies taken out of a frame's draw list. They stay usable after the loop, when that
    // list is gone.
    std::optional<Engine::UiDrawItem> shown;
    std::optional<Engine::Rect> body;
    // The predicate is run once a frame and also does the searching. It finds the question by its
    // full text, because a label's text is listed whole however it is wrapped, and the window's
    // body by its object name and kind. It stops when both have been found.
    Engine::Runtime::RunUntil([&] {
        for (const Engine::UiDrawItem& item : Engine::UiSnapshot::Collect()) {
            if (item.kind == Engine::UiDrawItem::Kind::Text && item.text == question) shown = item;
            if (item.objectName == "Body" && item.kind == Engine::UiDrawItem::Kind::Image) body = item.screenRect;
        }
        return (shown && body) || driver.Stopped();
    }, 600);
    ASSERT_TRUE(shown && body) << err;

    // Laid out as the snapshot draws it (half the screen's size).
    const float scale = 0.5f;
    // The same measure is given to the layout and used in the checks. With a different scale in
    // one of them, a line could pass here and still run over its edge in the picture.
    const auto measure = [scale](std::string_view line, float height) {
        return Engine::SnapshotCanvas::TextWidthAt(line, height, scale);
    };
    const Engine::UiSnapshot::TextLayout layout = Engine::UiSnapshot::LayOut(*shown, measure);
    ASSERT_GT(layout.lines.size(), 1u) << "one line would run out of the window";
    std::string joined;
    // The lines are put together again with one space where each break was. The result equals the
    // question only if every word was drawn once and in order, so a dropped word or a shortened
    // last line would show.
    for (const std::string& line : layout.lines) {
        joined += (joined.empty() ? "" : " ") + line;
        // Each line must fit both the window's body and the label's own rectangle. The second
        // check matters when the label is narrower than the body, as text running over the label's
        // edge could still lie inside the window.
        EXPECT_LE(measure(line, layout.lineHeight), body->width) << line;
        EXPECT_LE(measure(line, layout.lineHeight), shown->screenRect.width) << line;
    }
    EXPECT_EQ(joined, question) << "nothing cut";
    // The height of all the lines together: four lines of height 20, for example, need a label at
    // least 80 high. Lines below the label's edge would otherwise be drawn outside it or be lost.
    EXPECT_LE(layout.lineHeight * static_cast<float>(layout.lines.size()), shown->screenRect.height);
    // With the label inside the body on all four sides, and the lines inside the label as checked
    // above, the whole question lies within the window.
    EXPECT_TRUE(shown->screenRect.XMin() >= body->XMin() && shown->screenRect.XMax() <= body->XMax() &&
                shown->screenRect.YMin() >= body->YMin() && shown->screenRect.YMax() <= body->YMax());
}

TEST_F(GameRunTest, ABattleIsPlayedFromTheMenuUnderTheAutopilotToItsWindowAndBackWithTheRewardsSaved)
{
    std::string out;
    std::string err;
    Brimrock::Headless::UiDriverOptions dumping;
    // With dumps switched on, the driver writes the UI's contents to its output as it goes. The
    // text gathered in `out` is what the HUD and pause popup checks search later, after both have
    // closed.
    dumping.dumpUi = true;
    auto driver = std::make_unique<Brimrock::Headless::UiDriver>(dumping, [&](const std::string& o) { out += o; },
                                                                 [&](const std::string& e) { err += e; });
    // The pause popup is opened and closed again without going home, so the battle goes on from
    // where it was. The script has no quit, which leaves the game running for the rest of the
    // test.
    driver->SetCommands(Script("wait-state InMenu 1\n"
                              "autopilot on\n"
                              "state InGame\n"
                              "wait 1\n"
                              "tap PauseButton\n"
                              "expect-shown ButtonHome\n"
                              "tap ButtonClose\n"
                              "wait 0.5\n"));
    ASSERT_TRUE(Boot());
    std::vector<std::string> analytics;
    // Subscribed after the start, when the services exist, and before the driver enters the
    // battle, so the very first event is heard. The handler writes into a local vector, hence the
    // Dispose further down.
    auto sub = Brimrock::Services::ServicesHub::Instance().EventsService()->AnalyticsEvent().CommonEvent()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Services::Analytics::CommonEventData>& e) { analytics.push_back(e->ToString()); });
    driver->Start();
    // Ends either way: on a script that failed, which the next line turns into a test failure, or
    // on one that has run out of commands.
    Engine::Runtime::RunUntil([&] { return driver->Stopped() || driver->ScriptDone(); }, 600);
    ASSERT_FALSE(driver->Stopped()) << err;
    // The rest of the battle undumped: a dump of every frame would double its time.
    driver.reset();
    // The autopilot was switched on by the driver just destroyed and fights on without it. The
    // 20000 is a limit of frames, and the check that follows tells a won battle from one that ran
    // into it.
    Engine::Runtime::RunUntil([&] { return Brimrock::Headless::UiInspector::FindShown("UiViewsIngameResultWin(Clone)") != nullptr; },
                              20000);
    ASSERT_TRUE(Brimrock::Headless::UiInspector::FindShown("UiViewsIngameResultWin(Clone)"))
        << "the first location is won\n" << Brimrock::Headless::UiInspector::DumpText();

    // The HUD over the battle, the pause popup over the HUD, the window with its slots.
    EXPECT_NE(out.find("UiViewsIngameMain(Clone)/Body/PauseButton [button]"), std::string::npos) << out.substr(0, 4000);
    EXPECT_NE(out.find("UiViewInGamePause(Clone) [view UiViewInGamePause]"), std::string::npos);
    // A fresh dump of what is shown now, as opposed to `out`, which holds the earlier frames. It
    // shows that the HUD has gone by the time the result window with its reward slots is up.
    const std::string window = Brimrock::Headless::UiInspector::DumpText();
    EXPECT_EQ(window.find("UiViewsIngameMain(Clone) [view"), std::string::npos) << window;
    EXPECT_NE(window.find("RewardSlot(Clone)/TextAmount \"100\""), std::string::npos) << window;
    EXPECT_NE(window.find("RewardSlot(Clone)/TextAmount \"1\""), std::string::npos) << window;
    // Without the tutorial the first battle is the first plain location, which reports itself.
    ASSERT_FALSE(analytics.empty());
    // Only the first and last events are compared, since the number of rooms between them is not
    // the point here. A won location ends with LevelFinish and Complete.
    EXPECT_EQ(analytics.front(), "CommonEventType = LevelStart CurrentLevel = 1 SubLevelIndex = 0 LevelResult = Complete");
    EXPECT_EQ(analytics.back(), "CommonEventType = LevelFinish CurrentLevel = 1 SubLevelIndex = 0 LevelResult = Complete");
    // Emptied so that the full list compared at the end of the test holds the second battle's
    // events alone.
    analytics.clear();

    // Back to the menu; a second battle, at the next location, left from the pause popup
    // once the autopilot has been switched off in its stride.
    auto play = [&](const std::string& script) {
        Brimrock::Headless::UiDriver next({}, [](const std::string&) {}, [&](const std::string& e) { err += e; });
        next.SetCommands(Script(script));
        next.Start();
        Engine::Runtime::RunUntil([&] { return next.Stopped() || next.ScriptDone(); }, 2000);
        return next.Finish();
    };
    bool roomCleared = false;
    // Raises a flag at the first room cleared from now on. The subscription is made before the
    // second battle starts, so even a quickly cleared room is noticed.
    auto cleared = Brimrock::Services::ServicesHub::Instance().EventsService()->LevelEvents().RoomFinished()->Subscribe(
        [&](Brimrock::Level::LevelController*) { roomCleared = true; });
    EXPECT_EQ(play("tap ButtonClose\nwait-state InMenu 1\nstate InGame\nwait 1\n"), std::nullopt) << err;
    auto* pilot = Engine::FindObjectOfType<Brimrock::Headless::Autopilot>();
    ASSERT_TRUE(pilot) << "it stays on from battle to battle";
    // Left once the first room is cleared, with the autopilot steering on.
    Engine::Runtime::RunUntil([&] { return roomCleared && pilot->IsFingerDown(); }, 6000);
    cleared->Dispose();
    ASSERT_TRUE(roomCleared) << "the squad clears the second location's first room";
    ASSERT_TRUE(pilot->IsFingerDown()) << "the autopilot steers the second battle";
    {
        // Switched off while its finger is down (its own next frame would not lift it first).
        Brimrock::Headless::UiDriver off({}, [](const std::string&) {}, [&](const std::string& e) { err += e; });
        off.SetCommands(Script("autopilot off\n"));
        // The driver is neither started nor stepped; its end-of-frame work is called by hand. The
        // command thus runs between two frames, before the autopilot gets another turn in which it
        // might lift the finger itself.
        off.OnFrameEnd();
        EXPECT_TRUE(off.ScriptDone()) << err;
    }
    // Fed touches land one a frame: the press just made, then its end, then it is gone.
    for (int frame = 0; frame < 3; ++frame) Engine::Runtime::Step();
    EXPECT_EQ(Engine::FindObjectOfType<Brimrock::Headless::Autopilot>(), nullptr);
    // A touch left behind would hold down whatever the next script taps at. The count must be 0
    // before that script presses the pause button.
    EXPECT_EQ(Engine::Input::TouchCount(), 0) << "its finger went with it";
    EXPECT_EQ(play("tap PauseButton\ntap ButtonHome\nwait-state InMenu 1\nquit 0\n"), 0) << err;
    sub->Dispose();

    // The lines printed since the boot are counted: two battles entered and two left, one through
    // the result window and one from the pause popup.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "state: InMenu -> InGame"), 2);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "state: InGame -> InMenu"), 2);
    // The first room of location 2 ends with Complete. Leaving in the next one closes both the
    // room and the location with Exit, in that order, the inner one first. LevelStart itself
    // carries Complete as its result in either battle.
    EXPECT_EQ(analytics, (std::vector<std::string>{
                             "CommonEventType = LevelStart CurrentLevel = 2 SubLevelIndex = 0 LevelResult = Complete",
                             "CommonEventType = SubLevelStart CurrentLevel = 2 SubLevelIndex = 0 LevelResult = Complete",
                             "CommonEventType = SubLevelFinish CurrentLevel = 2 SubLevelIndex = 0 LevelResult = Complete",
                             "CommonEventType = SubLevelFinish CurrentLevel = 2 SubLevelIndex = 0 LevelResult = Exit",
                             "CommonEventType = LevelFinish CurrentLevel = 2 SubLevelIndex = 0 LevelResult = Exit",
                         }));
    // Everything here was earned in the first battle: 100 coins, one wooden chest, and the step
    // from location 1 to 2. The battle that was left adds nothing and does not move the location
    // on.
    EXPECT_EQ(run->Summary(), "state InMenu, soft 100, hard 0, chapter 0, level 2, cards 3, deck [1 2 3], chests "
                              "[Data_Chest_Infos_Wooden Lock 900 s]");
    // The same facts read back from the saved file. The pointers are tested before they are
    // followed, since a copy may lack a part.
    const auto stored = Brimrock::Flow::GameDataLocalStorage(Brimrock::Flow::GameDataFileName, nullptr).ReadCopies().Chosen();
    ASSERT_TRUE(stored && stored->PlayerVo && stored->Chests);
    EXPECT_EQ(stored->PlayerVo->CurrencySoft, 100);
    EXPECT_EQ(stored->PlayerVo->CurrentLevel, 2);
    EXPECT_EQ(stored->PlayerVo->CurrentRoom, 1) << "the second location's first room was saved as cleared";
    ASSERT_EQ(stored->Chests->size(), 1u);
    EXPECT_EQ(stored->Chests->front().Id, "Data_Chest_Infos_Wooden");
}

// A script on the game path switches the developer cheats: with the heroes' damage at 0 the
// battle is lost and the lose window shows; switched off again, the next battle deals damage.
TEST_F(GameRunTest, AScriptsZeroDamageCheatLosesTheBattleOnTheGamePath)
{
    std::string out;
    std::string err;
    Brimrock::Headless::UiDriver driver({}, [&](const std::string& o) { out += o; }, [&](const std::string& e) { err += e; });
    // Both cheats are set in the menu, before the battle exists, and taken back while the lose
    // window is still up. `wait-text` takes its limit first and the text after it, so the squad
    // has up to 300 seconds to be beaten.
    driver.SetCommands(Script("wait-state InMenu 1\n"
                              "dev zero-damage on\n"
                              "dev health-bars on\n"
                              "autopilot on\n"
                              "tap ButtonBattle\n"
                              "wait-state InGame 1\n"
                              "wait-text 300 Defeat\n"
                              "expect-shown UiViewsIngameResultLose(Clone)/Body/ButtonClose\n"
                              "dev zero-damage off\n"
                              "dev health-bars off\n"
                              "tap UiViewsIngameResultLose(Clone)/Body/ButtonClose\n"
                              "wait-state InMenu 2\n"
                              "quit 0\n"));
    ASSERT_TRUE(Boot());
    auto ua = Brimrock::Services::ServicesHub::Instance().UaService();
    ASSERT_TRUE(ua);
    // These two remember whether a cheat was seen on in any frame. The script switches both off
    // again before it ends, so a look after the run alone would not show that they had ever
    // worked.
    bool cheatOn = false;
    bool barsOn = false;
    driver.Start();
    Engine::Runtime::RunUntil(
        [&] {
            cheatOn = cheatOn || ua->Cheats().IsZeroDamage();
            barsOn = barsOn || ua->UaDebug().AreHealthBarsEnabled();
            return driver.Stopped();
        },
        30000);
    // Must hold before the rest is worth reading: a script that stopped early could have left the
    // cheats on or the game still in its battle.
    ASSERT_EQ(driver.Finish(), 0) << err;
    EXPECT_TRUE(cheatOn);
    EXPECT_TRUE(barsOn);
    EXPECT_FALSE(ua->Cheats().IsZeroDamage()) << "switched off by the script";
    EXPECT_FALSE(ua->UaDebug().AreHealthBarsEnabled());
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "state: InMenu -> InGame"), 1);
    EXPECT_NE(run->Summary().find("level 1,"), std::string::npos) << "a lost location stays next: " << run->Summary();
}

TEST_F(GameRunTest, AGrowingSquadsBattleOffersHeroCardsAtEachRoomPickedByATapAndThenByTheAutopick)
{
    // Set before the start, so the battle the script enters already begins with an offer of cards
    // instead of the full default party.
    Brimrock::Data::DataHub::Instance().HeroesGroup()->progressiveGroupSize = true;
    std::string out;
    std::string err;
    Brimrock::Headless::UiDriverOptions dumping;
    dumping.dumpUi = true;
    Brimrock::Headless::UiDriver driver(dumping, [&](const std::string& o) { out += o; },
                                        [&](const std::string& e) { err += e; });
    // The path picks the first card on offer by its position, #0, and not by its name. The
    // autopick is switched on only after that tap, so the first choice is the script's and the
    // later one the autopick's. The pause button showing again proves that the offer has closed.
    driver.SetCommands(Script("wait-state InMenu 1\n"
                              "state InGame\n"
                              "wait 0.5\n"
                              "expect-text Level 1\n"
                              "tap CollectionUIViewCardItem/#0/cardButton\n"
                              "wait 0.5\n"
                              "expect-shown PauseButton\n"
                              "autopick on\n"));
    ASSERT_TRUE(Boot());
    driver.Start();
    Engine::Runtime::RunUntil([&] { return driver.Stopped() || driver.ScriptDone(); }, 600);
    ASSERT_TRUE(driver.ScriptDone()) << err;
    auto squad = Brimrock::Services::ServicesHub::Instance().HeroesGroupService();
    EXPECT_EQ(squad->SelectedCards().size(), 1u) << "the tapped card's heroes";
    EXPECT_EQ(squad->Heroes().size(), 1u);
    EXPECT_NE(out.find("CollectionUIViewCardItem/CardItem(Clone)/level \"Level 1\""), std::string::npos)
        << out.substr(0, 6000);

    // The next room offers the two cards left; the autopick takes the first.
    Brimrock::Services::ServicesHub::Instance().EventsService()->LevelEvents().ArcEntered();
    Engine::Runtime::RunUntil([&] { return squad->SelectedCards().size() == 2; }, 120);
    EXPECT_EQ(squad->SelectedCards().size(), 2u);
    auto* picker = Engine::FindObjectOfType<Brimrock::Headless::Autopick>();
    ASSERT_TRUE(picker);
    // One pick and not two: the first card was chosen by the tap and must not be counted as the
    // autopick's own.
    EXPECT_EQ(picker->Picks(), 1);
    // The second offer must not contain the card already taken, so the two selected ones have to
    // differ.
    EXPECT_NE(squad->SelectedCards()[0], squad->SelectedCards()[1]);
}

namespace {

// The text of the dumped label at `path` in the last frame that showed it; empty when none did.
std::string LastLabel(const std::string& dump, const std::string& path)
{
    // The key is the path, a space and an opening quote, so a longer name that only begins like
    // the path does not match. With path a/Money and the line a/Money "42", the search lands on
    // the key and the text up to the next quote, 42, is returned.
    const std::string key = path + " \"";
    // Searching from the end gives the latest dump that has the label. Callers who want an earlier
    // moment pass a shortened dump, as the money checks before the battle and before the settings
    // popup do.
    const std::size_t at = dump.rfind(key);
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size();
    return dump.substr(start, dump.find('"', start) - start);
}

} // namespace

TEST_F(GameRunTest, TheFirstLoopScriptPlaysMapBattleChestAndRewardsByTapsAndTheGameIsSaved)
{
    // A fresh start as the main job makes it: into the tutorial, which the script skips.
    ASSERT_TRUE(SetTutorialEnabled(true));
    std::string out;
    std::string err;
    Brimrock::Headless::UiDriverOptions options;
    // The script is the one kept beside the content in the tools folder, reached from the content
    // folder. Editing that script changes what this test plays, and the checks below follow its
    // steps closely.
    options.scriptFile = BrimTest::ContentDir() + "/../tools/scripts/first-loop.txt";
    Brimrock::Headless::UiDriver driver(options, [&](const std::string& o) { out += o; }, [&](const std::string& e) { err += e; });
    ASSERT_TRUE(driver.Load()) << err;
    // The run's note goes into the header line of each dump, where the checks below look for the
    // blocked player input. The callback uses the fixture's run, which outlives this local driver
    // because TearDown comes after the test's body.
    driver.SetHeaderNote([this] { return run->DumpNote(); });
    ASSERT_TRUE(Boot());
    std::vector<std::string> upgrades;
    // Keeps only the upgrade events, each as its name followed by its parameters as key=value. A
    // Ranger raised to level 2 gives "hero_upgrade hero=ranger hero_level=2", which is compared
    // further down.
    auto sub = Brimrock::Services::ServicesHub::Instance().EventsService()->AnalyticsEvent().CustomEvent()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Services::Analytics::CustomEventData>& e) {
            if (e->EventName() != "hero_upgrade") return;
            std::string line = e->EventName();
            for (const auto& [key, value] : e->Parameters()) line += " " + key + "=" + value;
            upgrades.push_back(line);
        });
    // Every screen of the loop (the map, the battle's HUD, the won window, the chests, the
    // collection) is looked at a few times a second: no two of its labels may cover each other.
    std::set<std::string> overlaps;
    // Runs at the end of a frame, when the labels have their places, and looks at every twentieth
    // frame to save time. The set keeps a pair of labels that overlaps for many frames as one
    // line, so it is reported once.
    const auto overlapCheck = Engine::Runtime::AddSystem(Engine::FramePhase::EndOfFrame, 2500, "test.overlaps", [&] {
        if (Engine::Time::FrameCount() % 20 != 0) return;
        for (std::string& line : BrimTest::OverlappingLabels()) overlaps.insert(std::move(line));
    });
    driver.Start();
    Engine::Runtime::RunUntil([&] { return driver.Stopped(); }, 20000);
    // The system writes into a local set, so it has to be removed before the test ends. It is also
    // removed ahead of the first ASSERT below, which could leave the function early.
    Engine::Runtime::RemoveSystem(overlapCheck);
    sub->Dispose();
    // Shows the last 6000 characters of the output when the script failed. The size is tested
    // first because it is unsigned: 10000 characters start at 4000, while 4000 characters start at
    // 0 instead of wrapping round.
    ASSERT_EQ(driver.Finish(), 0) << err << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
    for (const std::string& line : overlaps) ADD_FAILURE() << "labels cover each other: " << line;

    const std::string map = "UiViewsMainMenuLocations(Clone)/Body/";
    const std::string slot = map + "CollectionChestSlotItems/ChestSlot(Clone)/ButtonOpen/";
    const std::string reveal = "UiViewsChestReward(Clone)/Body/";
    // The map at the start: the tutorial's location done, the first plain one next, the
    // others locked, no money yet.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "state: InMenu -> InGame"), 1);
    // The first dump with the won window divides the output in two. What the map and the battle
    // showed is looked for before it, the chest and its rewards after it, so a label seen at the
    // wrong time does not count.
    const std::size_t battle = out.find("UiViewsIngameResultWin(Clone) [view");
    ASSERT_NE(battle, std::string::npos) << out;
    const std::string before = out.substr(0, battle);
    EXPECT_NE(before.find(map + "ScrollRect/Viewport/Content/Chapter1/Marker1/ImageComplete/TextComplete \"done\""),
              std::string::npos) << before;
    EXPECT_NE(before.find(map + "ScrollRect/Viewport/Content/Chapter1/Marker2/ImageProgress/TextProgress \"next\""),
              std::string::npos) << before;
    EXPECT_NE(before.find(map + "ScrollRect/Viewport/Content/Chapter1/Marker4/ImageLock/TextLock \"locked\""), std::string::npos);
    EXPECT_EQ(LastLabel(before, map + "Money/TextMoney"), "0");
    EXPECT_NE(before.find(map + "ButtonBattle [button]"), std::string::npos);
    EXPECT_NE(before.find("UiViewsMainMenuButtonsBar(Clone)/ButtonParty [button]"), std::string::npos);

    // The battle after the skip: the HUD has its mana bar, the pause popup its way home, and
    // the experience widget follows the squad's leader as it gains levels.
    const std::size_t hud = before.find("UiViewsIngameMain(Clone) [view");
    ASSERT_NE(hud, std::string::npos) << before;
    // Begins at the first dump of the HUD, so labels of the same name on the menu before the
    // battle cannot be mistaken for the battle's.
    const std::string inBattle = before.substr(hud);
    EXPECT_NE(inBattle.find("UiViewsIngameMain(Clone)/Body/ManaBar/Bar [bar "), std::string::npos) << inBattle;
    EXPECT_NE(inBattle.find("UiViewInGamePause(Clone)/Body/ButtonHome [button]"), std::string::npos) << inBattle;
    const std::string levelKey = "UiViewsIngameMain(Clone)/Body/Experience/Level \"";
    const std::size_t firstLevel = inBattle.find(levelKey);
    ASSERT_NE(firstLevel, std::string::npos) << inBattle;
    // Two characters are compared, the digit and the closing quote. A first level of 10 or 12 also
    // begins with 1 and would pass if only one character were read.
    EXPECT_EQ(inBattle.substr(firstLevel + levelKey.size(), 2), "1\"");
    const std::string lastLevel = LastLabel(inBattle, "UiViewsIngameMain(Clone)/Body/Experience/Level");
    EXPECT_GT(std::atoi(lastLevel.c_str()), 1) << "the leader's level halfway through the battle";

    // Back from the won battle: the chest is presented, locks, unlocks, gets ready, opens.
    const std::string after = out.substr(battle);
    // The stages are found by their place in the output, and each must come before the next. A
    // stage that is never shown gives npos, the largest position there is, and so fails the
    // comparison in which it stands on the left.
    const std::size_t presented = after.find(slot + "PreLockContainer/TextNew \"New chest!\"");
    const std::size_t locked = after.find(slot + "StateLock/TextTapToUnlock \"Tap to unlock\"");
    const std::size_t infoShown = after.find("UiViewsChestInfo(Clone)/Body/TextTitle \"Wooden chest\"");
    const std::size_t progress = after.find(slot + "StateProgress [view");
    const std::size_t ready = after.find(slot + "StateCollect/TextOpen \"Open\"");
    const std::size_t rewards = after.find(reveal + "Badge/TextCount \"2\"");
    EXPECT_LT(presented, locked);
    EXPECT_LT(locked, infoShown);
    EXPECT_LT(infoShown, progress);
    EXPECT_LT(progress, ready);
    EXPECT_LT(ready, rewards) << after.substr(0, 3000);
    EXPECT_NE(after.find(reveal + "SlotName \"Gold\""), std::string::npos);

    // What the reveal showed, one reward a dump: the card first, then the gold.
    std::vector<std::pair<std::string, std::string>> shown;
    // Walks through the dumps one at a time. A dump reaches from its header to the next header,
    // and the last one to the end of the output.
    for (std::size_t at = after.find("brimrock: ui, "); at != std::string::npos;) {
        const std::size_t next = after.find("brimrock: ui, ", at + 1);
        const std::string one = after.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const std::string name = LastLabel(one, reveal + "SlotName");
        // A reward stays on screen for several dumps, so a name is added only when it differs from
        // the one added last. Dumps showing Ranger, Ranger, Gold, Gold give two entries; dumps
        // without the reveal have no name and are skipped.
        if (!name.empty() && (shown.empty() || shown.back().first != name))
            shown.emplace_back(name, LastLabel(one, reveal + "SlotCount"));
        at = next;
    }
    ASSERT_EQ(shown.size(), 2u) << after;
    const std::string card = shown[0].first;
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // count begins with an X. A text such as X3 then gives 3 shards, while the gold's count is a
    // plain number.
    ASSERT_EQ(shown[0].second.rfind("X", 0), 0u) << shown[0].second;
    const int shards = std::stoi(shown[0].second.substr(1));
    ASSERT_EQ(shown[1].first, "Gold");
    const int gold = std::stoi(shown[1].second);
    EXPECT_GT(gold, 0);
    // Cut before the settings popup, because the script adds the developer's coins later on. Up to
    // here the money can only be the battle's 100 plus the chest's gold.
    const std::string beforeSettings = out.substr(0, out.find("UiViewPopupSettings(Clone) [view"));
    EXPECT_EQ(LastLabel(beforeSettings, map + "Money/TextMoney"), std::to_string(100 + gold));
    // The search starts at the last dump's header, so it covers the final screen only. The upgrade
    // window and the card info are checked in the same way further down.
    EXPECT_EQ(out.find("UiViewsChestReward(Clone) [view", out.rfind("brimrock: ui")), std::string::npos) << "closed";

    // The settings popup switched both sounds off and on again.
    const std::string settings = "UiViewPopupSettings(Clone)/Body/";
    const std::size_t soundsOn = out.find(settings + "ButtonMusic/On \"Music: on\"");
    // Searched for from the place where the music was seen on, so the sound's off state must come
    // after the popup had first been shown.
    const std::size_t soundsOff = out.find(settings + "ButtonSound/Off \"Sound: off\"", soundsOn);
    EXPECT_NE(soundsOn, std::string::npos);
    EXPECT_NE(soundsOff, std::string::npos);
    // Each dump says the player's input is held back while a popup (the settings, the
    // battle's pause) is up, and only then.
    const std::size_t settingsShown = out.rfind("brimrock: ui, ", soundsOn);
    // The header must speak of blocked input exactly when one of the two popups is listed in the
    // same dump. Comparing the two truth values catches both mistakes: input left open under a
    // popup and input still blocked after it has closed.
    for (std::size_t at = out.find("brimrock: ui, "); at != std::string::npos; at = out.find("brimrock: ui, ", at + 1)) {
        const std::string header = out.substr(at, out.find('\n', at) - at);
        const std::size_t next = out.find("brimrock: ui, ", at + 1);
        const std::string one = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const bool popupUp = one.find("UiViewPopupSettings(Clone) [view") != std::string::npos ||
                             one.find("UiViewInGamePause(Clone) [view") != std::string::npos;
        EXPECT_EQ(header.find(", player input blocked") != std::string::npos, popupUp) << header;
    }
    // Checks the settings popup's own dump by itself. The loop above would also be content if no
    // dump had shown that popup.
    EXPECT_NE(out.substr(settingsShown, out.find('\n', settingsShown) - settingsShown).find(", player input blocked"),
              std::string::npos);

    // The collection: the default party's three cards in the deck with their levels, shards
    // and costs, the rest of the row locked; then the card info popup and the upgrade result.
    const std::string deckRow = "UiViewsMainMenuCards(Clone)/Body/Scroll/scrollContent/cardsContent/DeckRow/";
    // Starts after the settings popup's sound switch, as the collection is visited later in the
    // loop. The position found is then the starting point for the card info and the upgrade
    // result.
    const std::size_t collection = out.find(deckRow + "UiViewCardItem(Clone)/level \"Level 1\"", soundsOff);
    ASSERT_NE(collection, std::string::npos) << out.substr(soundsOff == std::string::npos ? 0 : soundsOff, 4000);
    // Ends at the next header, so the cost and the locked slots are those of the first collection
    // dump, before the upgrade has changed anything.
    const std::string firstCollection = out.substr(collection, out.find("brimrock: ui", collection) - collection);
    EXPECT_NE(firstCollection.find(deckRow + "UiViewCardItem(Clone)/TextUpgradeCost \"100\""), std::string::npos);
    EXPECT_NE(firstCollection.find(deckRow + "UiViewCardSlot(Clone)/locked/TextLocked \"Locked\""), std::string::npos);
    EXPECT_NE(out.find("UiViewPopupCardInfo(Clone)/Body/cardName \"Ranger\"", collection), std::string::npos);
    EXPECT_NE(out.find("UiViewCardsUpgrade(Clone)/Body/TextLevel \"Lvl 2\"", collection), std::string::npos);
    // Exactly one upgrade and no second one, which is also what the currency and the shards below
    // are worked out from.
    EXPECT_EQ(upgrades, (std::vector<std::string>{"hero_upgrade hero=ranger hero_level=2"}));
    EXPECT_EQ(out.find("UiViewCardsUpgrade(Clone) [view", out.rfind("brimrock: ui")), std::string::npos);
    EXPECT_EQ(out.find("UiViewPopupCardInfo(Clone) [view", out.rfind("brimrock: ui")), std::string::npos);

    // The decoded saved record: the currency, the shards, no chest left, the next location.
    const auto stored = Brimrock::Flow::GameDataLocalStorage(Brimrock::Flow::GameDataFileName, nullptr).ReadCopies().Chosen();
    ASSERT_TRUE(stored && stored->PlayerVo && stored->CardsVo && stored->Chests);
    // The location's 100, the chest's gold, the developer's coins, less the upgrade's 100.
    EXPECT_EQ(stored->PlayerVo->CurrencySoft, 100 + gold + 999999 - 100);
    ASSERT_FALSE(stored->CardsVo->Cards.empty());
    EXPECT_EQ(stored->CardsVo->Cards[0].CardId, "Ranger");
    EXPECT_EQ(stored->CardsVo->Cards[0].Level, 2);
    // The developer's 10 shards less the upgrade's 5 (and the chest's, when they were the Ranger's).
    EXPECT_EQ(stored->CardsVo->ShardsCounts.Get("Ranger"), 10 - 5 + (card == "Ranger" ? shards : 0));
    EXPECT_EQ(stored->PlayerVo->CurrentLevel, 2);
    EXPECT_EQ(stored->PlayerVo->CurrentChapter, 0);
    EXPECT_EQ(stored->PlayerVo->CurrentTutorialStep, Brimrock::Flow::UiViewTutorialPresenter::SkippedStep);
    EXPECT_TRUE(stored->Chests->empty());
    if (card != "Ranger") {
        EXPECT_EQ(stored->CardsVo->ShardsCounts.Get(card), shards) << card;
    }
    EXPECT_NE(out.find("brimrock: save load takes:"), std::string::npos) << "the script's print-save";
}

namespace {

// The saved tutorial step: the player's, as the scene's container holds it.
int PlayerStep()
{
    auto* context = Engine::FindObjectOfType<Engine::SceneContext>(true);
    // The container is asked for only once the context has run. If there is no scene, no container
    // or no player yet, the result is -1, which is below each real step, so a loop waiting for a
    // step simply goes on.
    auto container = context && context->HasRun() ? context->ContainerPtr() : nullptr;
    auto player = container ? container->TryResolve<Brimrock::Flow::IPlayer>() : nullptr;
    return player ? player->CurrentTutorialStep() : -1;
}

// The step in the saved file, read anew at each call. It is -1 while nothing has been saved, so it
// can be told apart from a saved step 0.
int StoredStep()
{
    const auto stored = Brimrock::Flow::GameDataLocalStorage(Brimrock::Flow::GameDataFileName, nullptr).ReadCopies().Chosen();
    return stored && stored->PlayerVo ? stored->PlayerVo->CurrentTutorialStep : -1;
}

} // namespace

TEST_F(GameRunTest, TheTutorialScriptPlaysBothRunsAndARestartInTheBattleStartsTheGameplayRunOver)
{
    ASSERT_TRUE(SetTutorialEnabled(true));
    std::string out;
    std::string err;
    Brimrock::Headless::UiDriverOptions options;
    options.scriptFile = BrimTest::ContentDir() + "/../tools/scripts/tutorial.txt";
    auto driver = std::make_unique<Brimrock::Headless::UiDriver>(options, [&](const std::string& o) { out += o; },
                                                                 [&](const std::string& e) { err += e; });
    ASSERT_TRUE(driver->Load()) << err;
    ASSERT_TRUE(Boot());
    EXPECT_EQ(run->State(), Brimrock::Flow::EGameState::InGame) << "a fresh start goes into the tutorial's battle";
    EXPECT_EQ(PlayerStep(), 0);

    // Into the first room's steps: the dummy killed, the room opened by the next step.
    driver->Start();
    // The player's step is looked at after every frame, so the loop stops in the frame in which
    // step 3 is reached. The ASSERT on exactly 3 would fail if a step were jumped over.
    Engine::Runtime::RunUntil([&] { return driver->Stopped() || PlayerStep() >= 3; }, 3000);
    ASSERT_EQ(PlayerStep(), 3) << err;
    EXPECT_EQ(StoredStep(), 3) << "each completed step is saved at once";

    // A restart in the middle of the gameplay run: it starts over from step 0 on level 0.
    driver.reset();
    run.reset();
    Engine::Runtime::Shutdown();
    Reset();
    Engine::RuntimeConfig config;
    config.contentDir = BrimTest::ContentDir();
    config.persistentDataDir = dataDir_;
    Engine::Runtime::Initialize(config);
    // The simulator and the tutorial switch belong to what was just torn down, so both are set
    // again before the second boot. Without the switch the game would start in the menu.
    sim = ZunKit::StartNativeSimulator();
    ASSERT_TRUE(SetTutorialEnabled(true));
    printed.clear();
    run = std::make_unique<Brimrock::GameRun>([this](const std::string& line) { printed.push_back(line); });
    // Loads the same script file again, since the first driver had already used up part of its
    // commands. This one plays it from its first line.
    driver = std::make_unique<Brimrock::Headless::UiDriver>(options, [&](const std::string& o) { out += o; },
                                                            [&](const std::string& e) { err += e; });
    ASSERT_TRUE(driver->Load()) << err;
    ASSERT_TRUE(Boot());
    EXPECT_EQ(run->State(), Brimrock::Flow::EGameState::InGame);
    // The file held step 3, yet the player begins at 0: a gameplay run that was cut off is not
    // continued in its middle.
    EXPECT_EQ(PlayerStep(), 0) << "the gameplay run starts over";
    EXPECT_NE(run->Summary().find("chapter 0, level 0"), std::string::npos) << run->Summary();

    // The whole tutorial by the script: every step saved as it completes, in order.
    std::vector<std::string> names;
    // Subscribed before the driver starts, so the event of the very first step is caught too. Each
    // event is kept as one line, its parameters joined by spaces.
    auto sub = Brimrock::Services::ServicesHub::Instance().EventsService()->AnalyticsEvent().CustomEvent()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Services::Analytics::CustomEventData>& e) {
            if (e->EventName() != "tutorial_step_completed") return;
            std::string line;
            for (const auto& [key, value] : e->Parameters()) line += (line.empty() ? "" : " ") + key + "=" + value;
            names.push_back(line);
        });
    std::vector<int> saved;
    int last = PlayerStep();
    driver->Start();
    Engine::Runtime::RunUntil(
        [&] {
            // The file is read only in a frame in which the step has changed, as reading it in
            // every frame would be slow. What is collected is the saved step and not the player's,
            // so a step completed but not yet written shows up as a wrong number.
            if (const int step = PlayerStep(); step != last) {
                last = step;
                saved.push_back(StoredStep());
            }
            return driver->Stopped();
        },
        14000);
    sub->Dispose();
    ASSERT_EQ(driver->Finish(), 0) << err << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
    std::vector<int> everyStep;
    // Steps 1 to 16 in order and without gaps. A step saved twice, left out or saved late makes
    // the two lists differ.
    for (int step = 1; step <= 16; ++step) everyStep.push_back(step);
    EXPECT_EQ(saved, everyStep) << "the saved index after each step";
    EXPECT_EQ(StoredStep(), 16) << "the tutorial is over";

    // Every name of the step table, in its order; the first chest's info popup opens inside
    // the slot's own tap, before the step hears that tap.
    const std::vector<std::string> table = {
        "download_complete", "tutorial_ingame_run_text", "tutorial_ingame_run", "tutorial_ingame_target_text",
        "tutorial_ingame_target", "tutorial_level_1_portal_text", "tutorial_portal", "tutorial_first_fight_text",
        "tutorial_first_fight", "tutorial_ingame_elixir_text", "tutorial_ingame_elixir",
        "tutorial_ingame_spearsman_text", "tutorial_ingame_spearsman", "tutorial_level_2_portal_text",
        "tutorial_level_2_portal", "tutorial_ingame_boss_demo_text", "tutorial_ingame_boss_demo_spawn",
        "tutorial_ingame_meteor", "tutorial_level_3_portal_text", "tutorial_level_3_portal",
        "tutorial_ingame_drummer_first_text", "tutorial_ingame_drummer_first_wave",
        "tutorial_ingame_drummer_second_text", "tutorial_ingame_drummer", "tutorial_ingame_drummer_second_wave",
        "tutorial_ingame_drummer_boss_text", "tutorial_ingame_drummer_boss_wave", "tutorial_level_4_portal_text",
        "tutorial_level_4_portal", "tutorial_meta_chest_claim", "tutorial_meta_chest", "tutorial_meta_chest_chose",
        "tutorial_meta_chest_collect_reward", "tutorial_meta_hero_upgrade", "tutorial_meta_next_journey",
        "tutorial_meta_new_card",
    };
    // Builds one line for each name of the table, numbered from 1, so entry 0 gives step_number=1.
    // The extra chest-open line comes before the 32nd name and carries -1; it does not shift the
    // numbers after it, so the chosen chest is still number 32.
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == "tutorial_meta_chest_chose") expected.push_back("step_name=tutorial_meta_chest_open step_number=-1");
        expected.push_back("step_name=" + table[i] + " step_number=" + std::to_string(i + 1));
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(run->State(), Brimrock::Flow::EGameState::InMenu);

    // Where the tutorial points at the card offer (the Knight, the Meteor, the Frost) and at
    // the card info's upgrade, its dim comes over the screen, the pointed-at tile or button
    // over the dim, and its bubble with the portrait and its hand over all of them.
    int offers = 0;
    int cardInfos = 0;
    for (std::size_t at = out.find("brimrock: ui, "); at != std::string::npos;) {
        const std::size_t next = out.find("brimrock: ui, ", at + 1);
        const std::string one = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next;
        const std::size_t offer = one.find("UiViewsIngameCardSelect(Clone) [view");
        const std::size_t info = one.find("UiViewPopupCardInfo(Clone) [view");
        // A screen that is not in the dump has position npos, the largest value, so the smaller of
        // the two belongs to the one shown. If neither is there, the result is npos and the dump
        // is skipped, as is one without the tutorial's bubble.
        const std::size_t screen = std::min(offer, info);
        if (screen == std::string::npos || one.find("BubbleText \"") == std::string::npos) continue;
        SCOPED_TRACE(one.substr(0, one.find('\n')));
        (offer != std::string::npos ? offers : cardInfos) += 1;
        const std::size_t dim = one.find("canvas UiViewTutorial(Clone) (overlay, order ");
        // What is lifted over the dim depends on the screen: the card's tile in the offer, the
        // upgrade button's face in the card info.
        const std::size_t lifted = one.find(offer != std::string::npos ? "canvas CardItem(Clone) (overlay, order "
                                                                       : "canvas Face (overlay, order ");
        const std::size_t bubble = one.find("canvas Bubble (overlay, order ");
        const std::size_t hand = one.find("canvas Hand (overlay, order ");
        // The dump lists the canvases from back to front, so a later position means drawn on top.
        // The four comparisons chain together: screen, dim, lifted part, bubble, hand. A canvas
        // that is missing gives npos and breaks the comparison that follows it.
        EXPECT_LT(screen, dim) << one;
        EXPECT_LT(dim, lifted) << one;
        EXPECT_LT(lifted, bubble) << one;
        EXPECT_LT(bubble, hand) << one;
        EXPECT_NE(one.find("UiViewTutorial(Clone)/Bubble/Babulya [image "), std::string::npos) << one;
        EXPECT_NE(one.find("UiViewTutorial(Clone)/Hand [image "), std::string::npos) << one;
    }
    // One dump for each of the three offers the tutorial points at. An offer dumped twice, or one
    // without its bubble, would change the number.
    EXPECT_EQ(offers, 3);
    EXPECT_GE(cardInfos, 1);
}

namespace {

// The game run over a copy of the content whose tutorial settings file is cut short.
class GameRunBrokenContentTest : public GameRunTest {
protected:
    // Works on a fresh copy, as the file is about to be damaged and other tests read the real
    // content. Only the run's content folder is pointed at the copy.
    void Configure(Engine::RuntimeConfig& config) override
    {
        content = BrimTest::FreshDataDir("broken-content");
        std::filesystem::copy(BrimTest::ContentDir(), content, std::filesystem::copy_options::recursive);
        const std::filesystem::path settings = std::filesystem::path(content) / "Resources" / "TutorialSettings.json";
        std::ifstream in(settings);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The whole text has been read, so the file can be closed before it is opened again for
        // writing, which empties it.
        in.close();
        // Half of a JSON document lacks its closing brackets and does not parse. The stream is a
        // temporary that is closed at the end of this statement, so the short file is complete on
        // disk before the run reads it.
        std::ofstream(settings, std::ios::trunc) << text.substr(0, text.size() / 2);
        config.contentDir = content;
    }
    // The base ends the runtime that uses the copy first, and the folder is deleted after that. In
    // the other order files might still be in use when they are removed.
    void TearDown() override
    {
        GameRunTest::TearDown();
        std::filesystem::remove_all(content);
    }
    std::string content;
};

} // namespace

TEST_F(GameRunBrokenContentTest, AMainSceneWhoseContainerCannotBeBuiltIsAFailedLoadNotAQuietRun)
{
    // The parse error is logged when the settings are first read (the fixture's set-up).
    Engine::LogCapture capture;
    // A failed start must show in three ways: the result is false, the state never leaves None,
    // and not even the first state change is printed.
    EXPECT_FALSE(Boot());
    EXPECT_EQ(run->State(), Brimrock::Flow::EGameState::None);
    // The message is put together only when the check fails, which means that there is a first
    // line. Calling front() on the empty list would be undefined.
    EXPECT_TRUE(printed.empty()) << printed.front();
}

namespace {

// The developer menu over the running game with a page of a few widgets of its own after the
// game's five, shown; persistence switched on, so the values are kept in the run's data folder.
class DevMenuRunTest : public GameRunTest {
protected:
    // Puts three widgets on a page of their own and selects it. It needs the game to be running,
    // and it makes new models at each call, so a second call shows what a later run's menu would
    // take back. Changes are recorded in the order in which they happen.
    void AddWidgets()
    {
        using namespace Modules::UaMenu;
        DevContent* menu = DevContent::Instance();
        ASSERT_NE(menu, nullptr);
        // Switched on before the widgets are added, because a widget receives its stored value
        // while it is being added.
        DevContent::SetIsSerializationEnabled(true);
        page = menu->Tabs()->AddTab(TabIcon::Dice);
        menu->Tabs()->SelectTab(page);
        god = std::make_shared<TumblerModel>();
        // The id names the widget in dumps and tap paths, as in coins/Button, while the `ua`
        // command finds it by its label, as in God mode=true.
        god->id = "god_mode";
        god->SetLabel("God mode");
        god->onChange = [this](bool v) { changes.push_back(std::string("god ") + (v ? "on" : "off")); };
        menu->AddWidget(god, page);
        speed = std::make_shared<SliderModel>();
        speed->id = "game_speed";
        speed->SetLabel("Game speed");
        speed->SetMax(2);
        speed->SetValue(1);
        // Attached after the limit and the starting value have been set, so the set-up itself
        // records no change. Only what a script or a stored value does later ends up in the list.
        speed->onChange = [this](float v) { changes.push_back("speed " + Engine::Invariant::ToString(v)); };
        menu->AddWidget(speed, page);
        auto coins = std::make_shared<ButtonModel>();
        coins->id = "coins";
        coins->SetLabel("Coins");
        coins->SetButton("Add 100");
        coins->onClick = [this] { changes.push_back("coins"); };
        menu->AddWidget(coins, page);
    }
    void TearDown() override
    {
        // The switch is static and would outlive the test. It is turned off again so that the
        // tests that follow neither read nor write menu values.
        Modules::UaMenu::DevContent::SetIsSerializationEnabled(false);
        GameRunTest::TearDown();
    }

    int page = 0;
    std::shared_ptr<Modules::UaMenu::TumblerModel> god;
    std::shared_ptr<Modules::UaMenu::SliderModel> speed;
    // What the widgets' callbacks report, in order: "god on", "speed 0.5", "coins". An empty list
    // proves that no callback ran.
    std::vector<std::string> changes;
};

} // namespace

TEST_F(DevMenuRunTest, InTheGameFourFingersDoNothingWhileF1OpensTheMenuWhichTakesAndKeepsItsValues)
{
    // The shortcut is enabled before the scene starts. The menu itself must not be open yet, which
    // the check after the four fingers confirms.
    Modules::UaMenu::DevContent::EnableKeyboardShortcut();
    ASSERT_TRUE(Boot());
    Engine::Runtime::RunUntil([&] { return run->State() == Brimrock::Flow::EGameState::InMenu; }, 120);
    AddWidgets();
    Modules::UaMenu::DevContent* menu = Modules::UaMenu::DevContent::Instance();
    std::vector<bool> notices;
    const auto token = Modules::UaMenu::DevContent::OnActiveStateChanged().Connect([&](bool open) { notices.push_back(open); });

    // The main scene switched multi-touch off: four fingers reach the game as one.
    EXPECT_FALSE(Engine::Input::MultiTouchEnabled());
    // Four fingers at x = 100, 200, 300 and 400 on the same height. With multi-touch off the input
    // reports one touch, so the gesture that opens a menu by four fingers cannot come about.
    for (int finger = 0; finger < 4; ++finger) Engine::ScriptedInput::BeginTouch(finger, {100.0f * static_cast<float>(finger + 1), 300.0f});
    Engine::Runtime::Step();
    EXPECT_EQ(Engine::Input::TouchCount(), 1);
    for (int finger = 0; finger < 4; ++finger) Engine::ScriptedInput::EndTouch(finger);
    Engine::Runtime::Run(2);
    EXPECT_FALSE(menu->IsActive());

    std::string out;
    std::string err;
    Brimrock::Headless::UiDriver driver({}, [&](const std::string& o) { out += o; }, [&](const std::string& e) { err += e; });
    // The first F1 opens the menu and the second closes it. The last command meets a closed menu,
    // so it has to open it, set the value and close it again. The dump is taken before any value
    // changes, so it shows the starting values.
    driver.SetCommands(Script("key F1\n"
                              "dump\n"
                              "tap coins/Button\n"
                              "ua Game speed=0.5\n"
                              "key F1\n"
                              "ua God mode=true\n"));
    driver.Start();
    Engine::Runtime::RunUntil([&] { return driver.Stopped() || driver.ScriptDone(); }, 60);
    // Finish gives an optional, so this tests that there is no exit code at all: the script ran
    // out without a quit and without a failure. A code of 0 would count as true and fail here.
    EXPECT_FALSE(driver.Finish()) << err;
    EXPECT_EQ(changes, (std::vector<std::string>{"coins", "speed 0.5", "god on"}));
    EXPECT_EQ(notices, (std::vector<bool>{true, false, true, false})) << "ua opens a closed menu for its value";
    EXPECT_FALSE(menu->IsActive());

    // The open menu in the dump: its canvas over the game's, the tab strip, the page's widgets.
    EXPECT_NE(out.find("canvas UaMenu (overlay, order 1000)"), std::string::npos) << out;
    EXPECT_NE(out.find("SafeArea/Header/Tabs/Tab0 [button]"), std::string::npos) << out;
    // The page's number comes from AddTab, so the path stays right if the game's own tabs change
    // in number.
    const std::string shown = "SafeArea/Pages/Page" + std::to_string(page) + "/Viewport/Content/";
    EXPECT_NE(out.find(shown + "god_mode/Label \"God mode\""), std::string::npos) << out;
    EXPECT_NE(out.find(shown + "god_mode/Button/Off/Text \"OFF\""), std::string::npos) << out;
    EXPECT_NE(out.find(shown + "game_speed/Slider [slider 1]"), std::string::npos) << out;
    EXPECT_NE(out.find(shown + "game_speed/Value \"1\""), std::string::npos) << out;
    EXPECT_NE(out.find(shown + "coins/Button/Text \"Add 100\""), std::string::npos) << out;

    // Closing wrote the values; a later run's menu takes them back.
    const auto text = Engine::File::TryReadAllText(Modules::UaMenu::DevContent::GetUaDataPath());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"God mode\""), std::string::npos) << *text;
    Modules::UaMenu::DevContent::OnActiveStateChanged().Disconnect(token);
    // The first menu is destroyed and a frame stepped, so that AddWidgets below works with a new
    // menu. The values can then only come from the file.
    Engine::Destroy(menu->GetGameObject());
    Engine::Runtime::Step();
    changes.clear();
    AddWidgets();
    EXPECT_TRUE(god->Value());
    EXPECT_EQ(speed->Value(), 0.5f);
    // The order now follows the order in which the widgets were added, god mode before speed, and
    // not the order of the script. The button has no value to keep, so no "coins" appears.
    EXPECT_EQ(changes, (std::vector<std::string>{"god on", "speed 0.5"}));
}

TEST_F(DevMenuRunTest, AValueNoWidgetTakesEndsTheRunWith6AndACommandThatDoesNotParseWith2)
{
    ASSERT_TRUE(Boot());
    AddWidgets();
    struct Case {
        const char* script;
        const char* failure;
    };
    // Four ways to be refused: a label that no widget has, a word that is neither true nor false,
    // a text that is not a number, and a value for a button, which takes none. Each failure
    // repeats the command and then the reason.
    const Case cases[] = {
        {"ua Fly mode=true\n", "script line 1: ua Fly mode=true: ua: no widget 'Fly mode'"},
        {"ua God mode=maybe\n", "script line 1: ua God mode=maybe: ua: 'maybe' does not fit 'God mode'"},
        {"ua Game speed=fast\n", "script line 1: ua Game speed=fast: ua: 'fast' does not fit 'Game speed'"},
        {"ua Coins=5\n", "script line 1: ua Coins=5: ua: '5' does not fit 'Coins'"},
    };
    // Each case gets its own driver, since a failed command stops the one it ran in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string err;
        Brimrock::Headless::UiDriver driver({}, [](const std::string&) {}, [&](const std::string& e) { err += e; });
        driver.SetCommands(Script(c.script));
        driver.Start();
        Engine::Runtime::RunUntil([&] { return driver.Stopped() || driver.ScriptDone(); }, 10);
        EXPECT_EQ(driver.Finish(), 6);
        EXPECT_NE(err.find(c.failure), std::string::npos) << err;
    }
    // Each refusal has to leave the models as they were: the switch off, the speed at its starting
    // 1, and no callback called.
    EXPECT_FALSE(god->Value());
    EXPECT_EQ(speed->Value(), 1.0f);
    EXPECT_TRUE(changes.empty()) << "nothing changed";
    EXPECT_FALSE(Modules::UaMenu::DevContent::Instance()->IsActive()) << "the menu closed again";

    // Before the run: a script line or a --ua that does not parse.
    const std::string script = dataDir_ + "/bad-key.txt";
    Engine::File::WriteAllText(script, "key F1\nkey Hyper\n");
    std::string err;
    Brimrock::Headless::UiDriverOptions badScript;
    badScript.scriptFile = script;
    Brimrock::Headless::UiDriver refused(badScript, [](const std::string&) {}, [&](const std::string& e) { err += e; });
    EXPECT_FALSE(refused.Load());
    EXPECT_EQ(refused.Finish(), 2);
    EXPECT_NE(err.find("line 2: unknown key 'Hyper'"), std::string::npos) << err;
    Brimrock::Headless::UiDriverOptions badUa;
    // The second option has no widget name before its equals sign. One bad option is enough to
    // refuse the start, even though the one before it is in order.
    badUa.ua = {"God mode=true", "=1"};
    Brimrock::Headless::UiDriver refusedUa(badUa, [](const std::string&) {}, [&](const std::string& e) { err += e; });
    EXPECT_FALSE(refusedUa.Load());
    EXPECT_EQ(refusedUa.Finish(), 2);
    EXPECT_NE(err.find("--ua '=1' does not parse"), std::string::npos) << err;
}

TEST_F(DevMenuRunTest, TheUaOptionsRunAfterTheScriptsCommandsAndTheTaps)
{
    ASSERT_TRUE(Boot());
    AddWidgets();
    Brimrock::Headless::UiDriverOptions options;
    // An option without an equals sign, such as Coins, presses a button; one with it sets a value.
    options.ua = {"God mode=true", "Coins"};
    std::string err;
    Brimrock::Headless::UiDriver driver(options, [](const std::string&) {}, [&](const std::string& e) { err += e; });
    ASSERT_TRUE(driver.Load()) << err;
    // Set after Load, and the options stay in force: the commands are run first and the options
    // from the command line after them.
    driver.SetCommands(Script("ua Game speed=2\n"));
    driver.Start();
    Engine::Runtime::RunUntil([&] { return driver.Stopped() || driver.ScriptDone(); }, 10);
    EXPECT_FALSE(driver.Finish()) << err;
    // The script's speed comes first, then the two options in the order they were given. The 2 is
    // the slider's maximum and is still taken as it is.
    EXPECT_EQ(changes, (std::vector<std::string>{"speed 2", "god on", "coins"}));
}

// A battle's teardown releases what the battle made: its sounds once played out, its pooled
// effects and projectiles (the pool forgets them when the level ends; one still in use
// goes when it comes back). Three battles of the same location, each won and closed from
// the menu, leave the live object count where the first left it.
TEST_F(GameRunTest, BattlesFromTheMenuLeaveTheLiveObjectCountWhereTheFirstLeftIt)
{
    std::string err;
    ASSERT_TRUE(Boot());
    // The kill command is on the developer service's own class and not on the interface the hub
    // hands out, hence the cast. It gives null if the hub holds some other implementation, which
    // ends the test here.
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
    ASSERT_TRUE(ua);
    // Like the play helpers above, but with the frame limit given by the caller, as a state change
    // needs a few frames and the way back to the menu a few hundred.
    auto play = [&](const std::string& script, long long frames) {
        Brimrock::Headless::UiDriver next({}, [](const std::string&) {}, [&](const std::string& e) { err += e; });
        next.SetCommands(Script(script));
        next.Start();
        Engine::Runtime::RunUntil([&] { return next.Stopped() || next.ScriptDone(); }, frames);
        return next.Finish();
    };
    // The autopilot is switched on once and stays on for all three battles. It keeps the squad
    // moving, which the kill command alone would not do.
    ASSERT_EQ(play("wait-state InMenu 1\nautopilot on\n", 100), std::nullopt) << err;
    auto* context = Engine::FindObjectOfType<Engine::SceneContext>(true);
    ASSERT_TRUE(context && context->HasRun());
    auto player = context->ContainerPtr()->Resolve<Brimrock::Flow::IPlayer>();
    std::vector<std::size_t> counts;
    for (int battle = 0; battle < 3; ++battle) {
        SCOPED_TRACE("battle " + std::to_string(battle + 1));
        // The same location each time: what one battle loads, the next finds loaded.
        player->SetCurrentLevel(1);
        // The next location is held in two places, the player's record and the level service, and
        // a won battle moves it on. Both are set back, or the second battle would be played at
        // location 2 and load objects of its own.
        Brimrock::Services::ServicesHub::Instance().LevelService()->SetCurrentLevel(1);
        ASSERT_EQ(play("state InGame\n", 10), std::nullopt) << err;
        // The developer menu's kill command clears each room as it fills.
        Engine::Runtime::RunUntil(
            [&] {
                // Called in each frame, because the enemies of a room do not all exist when the
                // battle starts. The predicate thus both drives the battle and watches for its
                // end.
                ua->Gameplay().KillEnemies();
                return Brimrock::Headless::UiInspector::FindShown("UiViewsIngameResultWin(Clone)") != nullptr;
            },
            20000);
        ASSERT_TRUE(Brimrock::Headless::UiInspector::FindShown("UiViewsIngameResultWin(Clone)"));
        // The wait after the return to the menu lets sounds and effects play out, so that what is
        // counted next is what really stays.
        ASSERT_EQ(play("tap ButtonClose\nwait-state InMenu 2\nwait 2\n", 600), std::nullopt) << err;
        counts.push_back(Engine::Runtime::LiveObjectCount());
    }
    // A sound or an effect may still be playing out; hundreds of objects may not stay.
    EXPECT_LE(counts[1], counts[0] + 8) << counts[0] << " then " << counts[1];
    EXPECT_LE(counts[2], counts[0] + 8) << counts[0] << " then " << counts[2];
}

// The colour-scheme demo runs the older developer menu: four fingers lifted in one frame
// open it as on a phone, and F1 closes it without making the newer menu.
TEST_F(GameRunTest, TheColourSchemeDemoOpensTheOlderMenuByFourFingersAndF1ClosesIt)
{
    // Started without Boot, as this scene has no main start-up whose services would have to
    // settle. Two frames follow so that the menu's canvas exists before it is asked for.
    ASSERT_TRUE(run->Start("ColorSchemeDemo"));
    Engine::Runtime::Step();
    Engine::Runtime::Step();
    Modules::DevMenu::DevCanvas* canvas = Modules::DevMenu::DevCanvas::Live();
    ASSERT_NE(canvas, nullptr);
    ASSERT_FALSE(canvas->IsMenuShown());
    // The gesture depends on this: in the main scene multi-touch is off and the same four fingers
    // would count as one.
    ASSERT_TRUE(Engine::Input::MultiTouchEnabled());
    Engine::InputScript fingers;
    // All four touches begin together, at x = 200, 300, 400 and 500, and all end together. The
    // steps after Play have to cover both moments and the frame in which the menu reacts.
    fingers.At(0);
    for (int f = 0; f < 4; ++f) fingers.TouchBegin(f, Engine::Vector2(200.0f + 100.0f * f, 900.0f));
    fingers.At(2);
    for (int f = 0; f < 4; ++f) fingers.TouchEnd(f);
    Engine::ScriptedInput::Play(fingers);
    for (int i = 0; i < 4; ++i) Engine::Runtime::Step();
    EXPECT_TRUE(canvas->IsMenuShown());

    Engine::ScriptedInput::Play(Engine::InputScript().At(0).KeyTap(Engine::KeyCode::F1));
    for (int i = 0; i < 3; ++i) Engine::Runtime::Step();
    EXPECT_FALSE(canvas->IsMenuShown());
    // Asks for inactive objects too, so a newer menu that had been made but not shown would also
    // be found.
    EXPECT_TRUE(Engine::FindObjectsOfType<Modules::UaMenu::DevContent>(true).empty()) << "F1 went to the older menu";
}
