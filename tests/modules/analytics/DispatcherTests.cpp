// The analytics dispatcher over recording back-ends: its start through the queue (the
// result, the registration, the set of started back-ends), the time-out of silent
// back-ends, the sampling gate, and routing.
#include "engine/log/LogCapture.h"
#include "engine/types/Exceptions.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "modules/analytics/AnalyticsManagerSettings.h"
#include "modules/analytics/AnalyticsProcessor.h"
#include "modules/analytics/CommonEvents.h"
#include "tests/modules/analytics/AnalyticsFixture.h"

#include <map>

using namespace AnalyticsTest;
using Corvel::CustomPlayerPrefs;
using Engine::LogCapture;
using Engine::LogType;
using Modules::Analytics::AnalyticsManager;
using Modules::Analytics::AnalyticsManagerSettings;
using Modules::Analytics::AnalyticsProcessor;
using Modules::Analytics::PurchaseAnalyticsParametersImplementor;
using Modules::Analytics::RoutedEvent;
using Modules::General::IAnalyticsService;
using Modules::General::InitializationQueue;
using Modules::General::Services;

namespace AnalyticsTest {

// Blocks, per module, the names of its list when its status says so.
struct StandInSampling : Engine::Object, Modules::General::IEventsSamplingService {
    // Both maps are keyed by the full name of the back-end's type, such as
    // "AnalyticsTest.FirstBackEnd". They are separate on purpose of the interface: a module can
    // have a list while its blocking is off.
    std::map<std::string, bool> blocking;
    std::map<std::string, std::vector<std::string>> lists;
    bool IsBlockingEventsEnabledForModule(const std::string& moduleName) override
    {
        // A module without an entry counts as not blocking, so a test names only the back-ends it
        // cares about.
        auto it = blocking.find(moduleName);
        return it != blocking.end() && it->second;
    }
    std::vector<std::string> FindBlockedEventsListForModule(const std::string& moduleName) override
    {
        // Returns the list whatever the module's status is; applying the status is left to the
        // caller.
        auto it = lists.find(moduleName);
        return it != lists.end() ? it->second : std::vector<std::string>{};
    }
};

} // namespace AnalyticsTest

BRIM_TYPE(StandInSampling, "AnalyticsTest", .Implements<Modules::General::IEventsSamplingService>())

namespace {

// Runs the dispatcher through the real initialization queue over three recording back-ends that
// write to one journal. Tests set the back-ends' status and timing before the start, then read
// three things: what the queue reported, which back-ends the dispatcher holds, and the journal
// lines in order.
class Dispatcher : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The members below are built without a journal, so they get it here. Tests that replace
        // the back-ends pass the journal to the constructor instead.
        first->journal = second->journal = third->journal = &journal;
        // Called for its effect alone, so that the scheduler is there before the dispatcher
        // starts. The table tests repeat the call after Reset for the same reason.
        Corvel::Scheduling::Scheduler::Instance();
    }

    // Registers settings with these back-ends, then runs the queue with the facade and the
    // dispatcher, and steps a frame for the back-ends' result.
    void Start(std::vector<std::shared_ptr<IAnalyticsService>> backEnds, double timeoutSeconds = 10.0)
    {
        // The settings must be registered before the queue runs, because the dispatcher takes its
        // back-ends and its time-out from them; without them its start fails.
        Services::CreateServiceSingleton<Modules::General::IAnalyticsManagerSettings, AnalyticsManagerSettings>(
            std::make_shared<AnalyticsManagerSettings>(std::move(backEnds), timeoutSeconds));
        StartQueue();
    }
    void StartQueue()
    {
        // The facade is added before the dispatcher. Nothing runs until Apply, so both handlers
        // are in place before the first result.
        InitializationQueue::Instance()
            .SetOnComplete([this] { ++completes; })
            .SetOnError([this](auto*, Engine::ObjectPtr service, InitializationStatus s) {
                // The queue reports a Warning here as well as a Failed, so an entry in this list
                // does not mean that the dispatcher went unregistered.
                errors.push_back(s);
                // Kept because a dispatcher that failed is not registered and could not be found
                // through Services afterwards. The cast gives null when the error belongs to
                // another service.
                made_ = std::dynamic_pointer_cast<AnalyticsProcessor>(service);
            })
            .AddService<AnalyticsManager>()
            .AddService<AnalyticsProcessor>()
            .Apply();
        // The back-ends' result is decided on a frame, not inside Apply; without this step the
        // tests would look too early.
        Engine::Runtime::Step();
    }
    std::shared_ptr<AnalyticsProcessor> Processor() const
    {
        // Null while no dispatcher is registered, which is how the tests tell a failed or pending
        // start from a finished one.
        return std::dynamic_pointer_cast<AnalyticsProcessor>(Services::AnalyticsProcessor());
    }
    // The dispatcher the queue made, registered or not.
    std::shared_ptr<AnalyticsProcessor> Made() const
    {
        // The instance from the error handler comes first, so a test that starts several
        // dispatchers has to clear it between them.
        return made_ ? made_ : Processor();
    }
    static std::vector<std::string> MapNames(const AnalyticsProcessor& processor)
    {
        // Keeps the order of the dispatcher's own list, which is the order in which the back-ends
        // reported.
        std::vector<std::string> names;
        for (const auto& [type, service] : processor.AvailableAnalyticsServices()) names.push_back(type.FullName());
        return names;
    }
    std::vector<std::string> SessionStarts() const
    {
        std::vector<std::string> lines;
        // A journal line begins with the back-end's tag: "First: session_start(...)" is cut at the
        // colon to "First", so the result names who received a session start.
        for (const auto& line : journal.Lines())
            if (line.find("session_start") != std::string::npos) lines.push_back(line.substr(0, line.find(':')));
        return lines;
    }

    std::shared_ptr<FirstBackEnd> first = std::make_shared<FirstBackEnd>();
    std::shared_ptr<SecondBackEnd> second = std::make_shared<SecondBackEnd>();
    std::shared_ptr<ThirdBackEnd> third = std::make_shared<ThirdBackEnd>();
    int completes = 0;
    // Statuses passed to the error handler, in order; Warning is among them.
    std::vector<InitializationStatus> errors;
    std::shared_ptr<AnalyticsProcessor> made_;
};

std::vector<std::shared_ptr<IAnalyticsService>> All(const std::shared_ptr<FirstBackEnd>& a, const std::shared_ptr<SecondBackEnd>& b,
                                                    const std::shared_ptr<ThirdBackEnd>& c)
{
    // The order matters to the expected lines and maps, since the back-ends are started and sent
    // to in this order.
    return {a, b, c};
}

} // namespace

// One row per mix of reports. A single failure fails the whole start and leaves the dispatcher
// unregistered, yet the back-ends that did start stay in its map.
TEST_F(Dispatcher, TheBackEndsReportsDecideTheResultTheRegistrationAndTheMap)
{
    using S = InitializationStatus;
    struct Case {
        const char* name;
        S firstStatus, secondStatus, thirdStatus;
        // When set, the first back-end keeps silent at its start and reports only when the test
        // tells it to, after the other two.
        bool firstLate;
        std::vector<S> queueErrors;
        bool registered;
        std::vector<std::string> map;
    };
    // Success, Warning and None all count as started; only Failed keeps a back-end out of the map.
    // In the third row First reports last, so it stands last in the map although it is first in
    // the settings.
    const Case cases[] = {
        {"all succeed", S::Success, S::Success, S::Success, false, {}, true,
         {"AnalyticsTest.FirstBackEnd", "AnalyticsTest.SecondBackEnd", "AnalyticsTest.ThirdBackEnd"}},
        {"a warning counts as started", S::Success, S::Warning, S::Success, false, {}, true,
         {"AnalyticsTest.FirstBackEnd", "AnalyticsTest.SecondBackEnd", "AnalyticsTest.ThirdBackEnd"}},
        {"the map follows the order of the reports", S::Success, S::Success, S::None, true, {}, true,
         {"AnalyticsTest.SecondBackEnd", "AnalyticsTest.ThirdBackEnd", "AnalyticsTest.FirstBackEnd"}},
        {"one failed", S::Success, S::Failed, S::Success, false, {S::Failed}, false,
         {"AnalyticsTest.FirstBackEnd", "AnalyticsTest.ThirdBackEnd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Events that could not be delivered are kept in the player prefs. Left over from an
        // earlier row, they would be replayed into this one and change the counts.
        CustomPlayerPrefs::DeleteAll();
        journal.Clear();
        completes = 0;
        errors.clear();
        // New objects for each row, because the number of starts, the device id and the consent
        // are remembered by the back-end.
        first = std::make_shared<FirstBackEnd>(&journal);
        second = std::make_shared<SecondBackEnd>(&journal);
        third = std::make_shared<ThirdBackEnd>(&journal);
        first->status = c.firstStatus;
        first->reportAtOnce = !c.firstLate;
        second->status = c.secondStatus;
        third->status = c.thirdStatus;
        // This source answers inside the call, so the back-ends can start at once, before any
        // frame has passed.
        Modules::Analytics::AnalyticsPlatform::SetDeviceIdSource([](auto callback) { callback("device-7"); });
        Corvel::Scheduling::Scheduler::Instance();
        LogCapture capture;
        auto settings = std::make_shared<AnalyticsManagerSettings>(All(first, second, third));
        Services::CreateServiceSingleton<Modules::General::IAnalyticsManagerSettings, AnalyticsManagerSettings>(settings);
        // The queue is run here without the helper, which would step a frame. The checks that
        // follow thus see the back-ends as they are straight after Apply.
        InitializationQueue::Instance()
            .SetOnComplete([this] { ++completes; })
            .SetOnError([this](auto*, Engine::ObjectPtr service, S s) {
                errors.push_back(s);
                made_ = std::dynamic_pointer_cast<AnalyticsProcessor>(service);
            })
            .AddService<AnalyticsManager>()
            .AddService<AnalyticsProcessor>()
            .Apply();
        for (const auto& b : std::vector<std::shared_ptr<RecordingBackEnd>>{first, second, third}) {
            EXPECT_EQ(b->deviceId, "device-7") << b->Tag() << ": the device id comes before the start";
            EXPECT_TRUE(b->consent) << b->Tag();
            EXPECT_EQ(b->starts, 1) << b->Tag();
        }
        if (c.firstLate) {
            // A full frame passes with one report missing, to show that the dispatcher waits for
            // it and does not decide on two out of three.
            Engine::Runtime::Step();
            EXPECT_TRUE(errors.empty() && completes == 0) << "nothing decided while a back-end is pending";
            first->Report();
        }
        Engine::Runtime::Step();
        EXPECT_EQ(errors, c.queueErrors);
        // The two handlers exclude each other: a start that ended in an error does not also
        // complete.
        EXPECT_EQ(completes, c.queueErrors.empty() ? 1 : 0);
        EXPECT_EQ(Processor() != nullptr, c.registered);
        // Looked up through the helper, since in the failed row the dispatcher exists but is not
        // registered.
        ASSERT_TRUE(Made());
        EXPECT_EQ(MapNames(*Made()), c.map);
        // The session tracker starts whatever the result: its first session start reaches the
        // started back-ends when the dispatcher is registered, else it waits in the cache.
        if (c.registered) {
            EXPECT_EQ(SessionStarts().size(), c.map.size());
        } else {
            EXPECT_TRUE(SessionStarts().empty());
            auto facade = std::dynamic_pointer_cast<AnalyticsManager>(Services::AnalyticsManager());
            ASSERT_TRUE(facade);
            // The facade holds the event because it has no registered dispatcher to hand it to.
            ASSERT_EQ(facade->CachedEvents().size(), 1u);
            EXPECT_EQ(facade->CachedEvents()[0].eventName, "session_start");
            EXPECT_TRUE(capture.Contains(LogType::Error, "Service AnalyticsTest.SecondBackEnd initialized with status Failed"));
        }
        // Otherwise the dispatcher of a failed row would be taken for that of the next one.
        made_.reset();
    }
}

TEST_F(Dispatcher, WithoutBackEndsItCompletesWithNoneAndTheTrackerStillStarts)
{
    std::vector<RoutedEvent> routed;
    // Connected before the start, because the tracker's first event is routed while the start is
    // still running.
    auto token = AnalyticsProcessor::OnEventRouted().Connect([&](const RoutedEvent& e) { routed.push_back(e); });
    Start({});
    // The signal is static and outlives the test, while the handler writes to a local list; it has
    // to be disconnected before that list goes away.
    AnalyticsProcessor::OnEventRouted().Disconnect(token);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(completes, 1);
    ASSERT_TRUE(Processor());
    EXPECT_TRUE(MapNames(*Processor()).empty());
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].eventName, "session_start");
    // An event that reaches nobody is still announced, with an empty list of receivers.
    EXPECT_TRUE(routed[0].reached.empty());
}

TEST_F(Dispatcher, WithoutSettingsItFailsAndStartsNothing)
{
    // The queue is run directly, so no settings are registered.
    StartQueue();
    EXPECT_EQ(errors, std::vector<InitializationStatus>{InitializationStatus::Failed});
    EXPECT_FALSE(Processor());
    // The facade is a service of its own and is available even though the dispatcher failed.
    auto facade = std::dynamic_pointer_cast<AnalyticsManager>(Services::AnalyticsManager());
    ASSERT_TRUE(facade);
    EXPECT_TRUE(facade->CachedEvents().empty()) << "no tracker without settings";
}

TEST_F(Dispatcher, ADeviceIdThatComesLaterHoldsTheStartUntilItComes)
{
    Modules::Analytics::AnalyticsPlatform::DeviceIdCallback pending;
    // Keeps the callback without calling it, as a device that has not found its id yet.
    Modules::Analytics::AnalyticsPlatform::SetDeviceIdSource([&](auto callback) { pending = std::move(callback); });
    Start(All(first, second, third));
    // The settings and the queue are ready, but no back-end may start without the device id.
    EXPECT_EQ(first->starts, 0);
    ASSERT_TRUE(pending);
    pending("late-id");
    Engine::Runtime::Step();
    EXPECT_EQ(third->deviceId, "late-id");
    EXPECT_EQ(completes, 1);
}

// A back-end that never reports does not hold the start-up: after the time-out (real time)
// the queue hears Warning and registers the dispatcher with the back-ends that reported; a
// late report adds its back-end.
TEST_F(Dispatcher, ASilentBackEndIsGivenUpOnAfterTheTimeOutAndJoinsWhenItReportsLate)
{
    // Set before the start, since the back-end decides during its start whether to report.
    second->reportAtOnce = false;
    LogCapture capture;
    Start(All(first, second, third));
    // Nine steps of 1 s and one of 0.9 s bring the clock to about 9.9 s, just short of the 10 s
    // limit, where nothing may be decided yet. The next 0.2 s crosses it.
    for (int i = 0; i < 9; ++i) Engine::Runtime::Step(1.0);
    Engine::Runtime::Step(0.9);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(Processor());
    Engine::Runtime::Step(0.2);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Analytics back-ends did not report within 10 s: AnalyticsTest.SecondBackEnd"));
    EXPECT_EQ(errors, std::vector<InitializationStatus>{InitializationStatus::Warning});
    ASSERT_TRUE(Processor()) << "Warning registers it";
    EXPECT_EQ(MapNames(*Processor()), (std::vector<std::string>{"AnalyticsTest.FirstBackEnd", "AnalyticsTest.ThirdBackEnd"}));
    // The back-end that was given up on misses the first session start, and the check after its
    // late report shows that it is not sent later.
    EXPECT_EQ(SessionStarts(), (std::vector<std::string>{"First", "Third"}));

    second->Report();
    Engine::Runtime::Step();
    EXPECT_TRUE(capture.Contains(LogType::Log, "AnalyticsTest.SecondBackEnd started after the start timed out"));
    EXPECT_EQ(SessionStarts().size(), 2u) << "the initializer's late result starts no second tracker";
    journal.Clear();
    Modules::Analytics::CommonEvents::SendLevelStart(1);
    // Three lines where there were two receivers before: the late back-end now gets events like
    // the others.
    EXPECT_EQ(journal.Lines().size(), 3u);
}

TEST_F(Dispatcher, TheTimeOutNamesEverySilentBackEndAndKeepsAFailure)
{
    struct Case {
        const char* name;
        bool deviceIdComes;
        bool firstFails;
        const char* warning;
        InitializationStatus result;
    };
    // Without a device id no back-end is started, so all three are named as silent. In the second
    // row the failure outweighs the silence: the result is Failed, not Warning.
    const Case cases[] = {
        {"no device id", false, false,
         "did not report within 2.5 s: AnalyticsTest.FirstBackEnd, AnalyticsTest.SecondBackEnd, AnalyticsTest.ThirdBackEnd",
         InitializationStatus::Warning},
        {"one failed, one silent", true, true, "did not report within 2.5 s: AnalyticsTest.SecondBackEnd",
         InitializationStatus::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        errors.clear();
        first = std::make_shared<FirstBackEnd>(&journal);
        second = std::make_shared<SecondBackEnd>(&journal);
        third = std::make_shared<ThirdBackEnd>(&journal);
        second->reportAtOnce = false;
        if (c.firstFails) first->status = InitializationStatus::Failed;
        // A source that drops the callback, so the id never comes.
        if (!c.deviceIdComes) Modules::Analytics::AnalyticsPlatform::SetDeviceIdSource([](auto) {});
        Corvel::Scheduling::Scheduler::Instance();
        LogCapture capture;
        Start(All(first, second, third), 2.5);
        // One step of 2.6 s passes the 2.5 s limit in a single frame.
        Engine::Runtime::Step(2.6);
        EXPECT_TRUE(capture.Contains(LogType::Warning, c.warning));
        EXPECT_EQ(errors, std::vector<InitializationStatus>{c.result});
    }
}

TEST_F(Dispatcher, TheSamplingGateLetsAModuleReceiveOnlyWhatItsBlockedListAllows)
{
    Start(All(first, second, third));
    journal.Clear();
    const std::string level = "level_start";
    // No sampling service: everything goes.
    Processor()->SendEvent(level, std::nullopt);
    EXPECT_EQ(journal.Lines().size(), 3u);

    auto sampling = std::make_shared<StandInSampling>();
    // Three situations side by side: First has a list and blocks, Second has a list but does not
    // block, Third is unknown to the service.
    sampling->blocking = {{FirstType().FullName(), true}, {SecondType().FullName(), false}};
    sampling->lists = {{FirstType().FullName(), {level, "tier"}}, {SecondType().FullName(), {level}}};
    // Registered after the start and still obeyed, so the dispatcher looks for the service when it
    // sends, not when it starts.
    Services::CreateServiceSingleton<Modules::General::IEventsSamplingService, StandInSampling>(sampling);
    LogCapture capture;
    journal.Clear();
    Processor()->SendEvent(level, std::nullopt);
    Processor()->SendEvent("level_finish", std::nullopt);
    Processor()->SendEvent(FirstType(), level, std::nullopt); // dropped silently
    Processor()->SendEvent(FirstType(), "LEVEL_START", std::nullopt); // names match exactly
    Processor()->SetUserProperty("tier", "gold");
    Processor()->SetUserProperty(FirstType(), "tier", "gold");
    // Of the six calls, the first and the fifth skip First, and the two typed ones for
    // "level_start" and "tier" leave no line. The list covers user properties by the same names as
    // events. "LEVEL_START" passes, as its case differs from the blocked name.
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"Second: level_start(null)", "Third: level_start(null)",
                                                         "First: level_finish(null)", "Second: level_finish(null)",
                                                         "Third: level_finish(null)", "First: LEVEL_START(null)",
                                                         "Second: property tier=gold", "Third: property tier=gold"}));
    // Being blocked is a normal outcome and leaves no error, unlike a send to a back-end that is
    // not started.
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}

TEST_F(Dispatcher, ATypedSendToABackEndThatIsNotStartedIsLoggedAndDropped)
{
    // One failure is enough to keep the dispatcher unregistered, so the test goes on with the
    // instance caught by the error handler.
    second->status = InitializationStatus::Failed;
    Start(All(first, second, third));
    ASSERT_FALSE(Processor());
    auto processor = Made();
    ASSERT_TRUE(processor);
    journal.Clear();
    LogCapture capture;
    processor->SendEvent(SecondType(), "x", std::nullopt);
    processor->SetUserProperty(SecondType(), "p", "v");
    processor->SendEvent(ThirdType(), "y", std::nullopt);
    // The unregistered dispatcher still serves the back-ends that did start.
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"Third: y(null)"});
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "Can't send event to service with type AnalyticsTest.SecondBackEnd. Service is not available"));
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "Can't set property in service with type AnalyticsTest.SecondBackEnd. Service is not available"));
    // Returns the very object given in the settings. For a back-end that is not started the answer
    // is null and an error in the log, so callers must check it.
    EXPECT_EQ(processor->GetService<ThirdBackEnd>(), third);
    EXPECT_FALSE(processor->GetService<SecondBackEnd>());
    EXPECT_TRUE(capture.Contains(LogType::Error, "Service with type AnalyticsTest.SecondBackEnd is empty"));
}

TEST_F(Dispatcher, TwoBackEndsOfOneClassAreAnError)
{
    // The dispatcher keys its back-ends by type, so a second object of the same class collides
    // with the first.
    auto twin = std::make_shared<FirstBackEnd>(&journal);
    LogCapture capture;
    Start({first, twin, third});
    EXPECT_TRUE(capture.ContainsAny("An item with the same key has already been added. Key: AnalyticsTest.FirstBackEnd"));
    EXPECT_EQ(errors, std::vector<InitializationStatus>{InitializationStatus::Failed});
    ASSERT_TRUE(Made());
    auto map = Made()->AvailableAnalyticsServices();
    // First and Third remain: the collision fails the start but does not stop the back-end after
    // it from being added.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].second, first) << "the first of the class keeps its place";
}

TEST_F(Dispatcher, ACachedEventForABackEndTheBuildNoLongerHasIsDroppedWithAnErrorAtTheReplay)
{
    // Written before the start, in the form the facade stores it, as if left by an earlier run. A
    // null type means the event is for each started back-end; a type name means that one alone.
    CustomPlayerPrefs::SetString(AnalyticsManager::AnalyticsEventCache,
                                 R"([{"type":"Modules.Gone.OldBackEnd","eventName":"old","parameters":null},)"
                                 R"({"type":"AnalyticsTest.ThirdBackEnd","eventName":"kept","parameters":{"a":"1"}},)"
                                 R"({"type":null,"eventName":"everyone","parameters":null}])");
    LogCapture capture;
    Start(All(first, second, third));
    const auto lines = journal.Lines();
    ASSERT_GE(lines.size(), 4u);
    // Only the first four lines are compared, since the new session's own events may follow. One
    // typed event gives one line and the untyped one gives three. Their place at the front shows
    // that the replay comes before anything new.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"Third: kept(a=1)", "First: everyone(null)", "Second: everyone(null)",
                                        "Third: everyone(null)"}));
    EXPECT_TRUE(capture.Contains(LogType::Error, "Can't send event to service with type Modules.Gone.OldBackEnd. Service is not available"));
    // The cache is removed once replayed, including the entry that could not be delivered, so
    // nothing is sent twice or tried again at the next start.
    EXPECT_FALSE(CustomPlayerPrefs::HasKey(AnalyticsManager::AnalyticsEventCache));
}

TEST_F(Dispatcher, ARoutedEventIsOneJsonLine)
{
    Start(All(first, second, third));
    std::vector<std::string> lines;
    auto token = AnalyticsProcessor::OnEventRouted().Connect([&](const RoutedEvent& e) { lines.push_back(e.ToJsonLine()); });
    auto sampling = std::make_shared<StandInSampling>();
    // Blocks "x" for Second, to show that "to" lists who really received the event, not who was
    // started.
    sampling->blocking = {{SecondType().FullName(), true}};
    sampling->lists = {{SecondType().FullName(), {"x"}}};
    Services::CreateServiceSingleton<Modules::General::IEventsSamplingService, StandInSampling>(sampling);
    Processor()->SendEvent("x", EventParameters{{"b", "2"}, {"a", "\"1\""}});
    Processor()->SendEvent(FirstType(), "y", std::nullopt);
    Processor()->SendEvent(AnalyticsServiceType("Nope.Gone"), "z", EventParameters{});
    AnalyticsProcessor::OnEventRouted().Disconnect(token);
    // The parameters keep the order they were given in, b before a, and quotes inside a value are
    // escaped. Absent parameters are written as null and an empty set as {}. An unknown type is
    // named as it was asked for, with nobody reached.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"event":"x","type":null,"params":{"b":"2","a":"\"1\""},"to":["AnalyticsTest.FirstBackEnd","AnalyticsTest.ThirdBackEnd"]})",
                         R"({"event":"y","type":"AnalyticsTest.FirstBackEnd","params":null,"to":["AnalyticsTest.FirstBackEnd"]})",
                         R"({"event":"z","type":"Nope.Gone","params":{},"to":[]})"}));
}

TEST(PurchaseAnalyticsParameters, NamesMapToFunctionsAndAGivenMapIsUsedItself)
{
    PurchaseAnalyticsParametersImplementor own;
    EXPECT_TRUE(own.Parameters().empty());
    own.SetParameter("level", [] { return std::string("3"); });
    // Setting a name again replaces its function, so the map ends with two entries and "level"
    // gives "4".
    own.SetParameter("level", [] { return std::string("4"); });
    own.SetParameter("none", nullptr);
    ASSERT_EQ(own.Parameters().size(), 2u);
    EXPECT_EQ(own.Parameters().at("level")(), "4");
    // An empty function is stored as it is. Calling it would throw std::bad_function_call, so
    // whoever reads the map has to test the entry first.
    EXPECT_FALSE(own.Parameters().at("none"));

    auto shared = std::make_shared<Modules::General::IPurchaseAnalyticsParameters::ParameterMap>();
    // The given map is used in place, not copied: what is set through the object shows up in the
    // shared map, and the last check compares addresses to prove it.
    PurchaseAnalyticsParametersImplementor over(shared);
    over.SetParameter("coins", [] { return std::string("10"); });
    ASSERT_EQ(shared->count("coins"), 1u);
    EXPECT_EQ(&over.Parameters(), shared.get());
}
