// The Firebase back-end: the manager's rounds of module starts, what reaches the SDK
// stand-in for each kind of settings and event, and the user id around the start.
#include "engine/log/LogCapture.h"
#include "engine/sdk/FirebaseSdk.h"
#include "engine/threading/MainThread.h"
#include "modules/analytics/FirebaseAnalyticsServiceImplementor.h"
#include "tests/modules/analytics/BackEndFixture.h"

#include <algorithm>
#include <chrono>

using namespace AnalyticsTest;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Sdk::DependencyStatus;
using Engine::Sdk::FirebaseSdk;
using Modules::Firebase::FirebaseAnalyticsServiceImplementor;
using Modules::Firebase::FirebaseManager;
using Modules::Firebase::IFirebaseModule;
using Modules::Firebase::ZuFirebaseSettings;

namespace {

// Starts that the test ends by hand, so that what starts together can be seen.
struct Probes {
    // Guards the three lists, because modules start on the test's thread in the first round and on
    // pool threads later. Entry i of started and entry i of threads belong to the same start.
    std::mutex mutex;
    std::vector<std::string> started;
    std::vector<std::thread::id> threads;
    // The callbacks of the starts that have not ended yet. A round stays open as long as they wait
    // here.
    std::vector<std::function<void()>> pending;

    std::size_t Started()
    {
        std::lock_guard lock(mutex);
        return started.size();
    }
    // Ends every start in flight.
    void Release()
    {
        std::vector<std::function<void()>> ending;
        {
            std::lock_guard lock(mutex);
            // The callbacks are taken out under the lock but run without it. One of them can lead
            // to the next round, whose modules lock the same mutex in Initialize, and a std::mutex
            // must not be locked twice by one thread. What those modules add goes into the emptied
            // list and waits for the next Release.
            ending.swap(pending);
        }
        for (auto& done : ending) done();
    }
};

struct ProbeModule final : Engine::Object, IFirebaseModule {
    ProbeModule(std::string name, int priority, Probes& probes) : name(std::move(name)), priority(priority), probes(probes) {}
    int InitializationPriority() const override { return priority; }
    // Records the start and keeps done instead of calling it, so the manager has to regard the
    // module as still starting until the test calls Release.
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override
    {
        std::lock_guard lock(probes.mutex);
        probes.started.push_back(name);
        probes.threads.push_back(std::this_thread::get_id());
        probes.pending.push_back(std::move(done));
    }
    std::string name;
    int priority;
    Probes& probes;
};

std::shared_ptr<ZuFirebaseSettings> Settings(bool shouldSend)
{
    auto settings = std::make_shared<ZuFirebaseSettings>();
    settings->shouldSendGameAnalytics = shouldSend;
    return settings;
}

class Firebase : public BackEndTest {
protected:
    // Events are recorded by pool tasks in no fixed order. Sorting the texts gives the tests a
    // stable list to compare with: empty_parameters, then full, then no_parameters.
    std::vector<std::string> SortedFirebaseLines(const std::string& method) const
    {
        std::vector<std::string> lines;
        for (const auto& call : SdkCalls(FirebaseSdk::Name, method)) lines.push_back(call.Text());
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

} // namespace

TEST_F(Firebase, ModulesStartInRoundsOfEqualPriorityEachAfterThePreviousEnded)
{
    // The position in this list is the number in a probe's name. Initialization is slot4, which is
    // why the 100 in the first case stands in fifth place.
    const std::vector<Engine::TypeId> slots = {
        Engine::TypeOf<Modules::Firebase::IFirebaseAnalytics>(),      Engine::TypeOf<Modules::Firebase::IFirebaseAuthentication>(),
        Engine::TypeOf<Modules::Firebase::IFirebaseCrashlytics>(),    Engine::TypeOf<Modules::Firebase::IFirebaseDatabase>(),
        Engine::TypeOf<Modules::Firebase::IFirebaseInitialization>(), Engine::TypeOf<Modules::Firebase::IFirebaseRemoteConfig>()};
    struct Case {
        const char* name;
        // Per slot (in the map's order) a priority, or none for an empty slot.
        std::vector<std::optional<int>> priorities;
        std::vector<std::vector<std::string>> rounds;
    };
    const Case cases[] = {
        {"the system's modules: initialization alone, then the other five",
         {0, 0, 0, 0, 100, 0},
         {{"slot4"}, {"slot0", "slot1", "slot2", "slot3", "slot5"}}},
        {"equal priorities start together", {2, 2, 1, std::nullopt, std::nullopt, std::nullopt}, {{"slot0", "slot1"}, {"slot2"}}},
        {"sorted by priority, highest first", {1, 2, 1, 3, std::nullopt, std::nullopt}, {{"slot3"}, {"slot1"}, {"slot0", "slot2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probes probes;
        // An empty slot is set to nullptr explicitly, since it could still hold a module from the
        // case before, which would then start as well.
        for (std::size_t i = 0; i < slots.size(); ++i)
            FirebaseManager::SetModule(slots[i], c.priorities[i] ? std::make_shared<ProbeModule>("slot" + std::to_string(i),
                                                                                                 *c.priorities[i], probes)
                                                                 : nullptr);
        std::atomic<int> ends{0};
        std::thread::id endThread;
        const auto token = FirebaseManager::OnInitialize().Connect([&] {
            // The thread id is written before the counter goes up. The test reads it only after it
            // has seen the counter change, so the atomic also orders the access to the plain
            // variable.
            endThread = std::this_thread::get_id();
            ++ends;
        });
        FirebaseManager::SetUserConsent(true);
        FirebaseManager::Initialize(Settings(true));

        std::size_t seen = 0;
        for (std::size_t round = 0; round < c.rounds.size(); ++round) {
            // The count runs over all rounds. In the first case it is 0 + 1 = 1 for the first
            // round and 1 + 5 = 6 for the second.
            const std::size_t expected = seen + c.rounds[round].size();
            ASSERT_TRUE(WaitFor([&] { return probes.Started() >= expected; })) << "round " << round;
            // Nothing of the next round starts while this one holds.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ASSERT_EQ(probes.Started(), expected) << "round " << round;
            // The lists are read without the mutex here: the round has started in full and the
            // next one cannot begin before Release. The range from seen onwards holds the names of
            // this round alone.
            const std::vector<std::string> names(probes.started.begin() + static_cast<std::ptrdiff_t>(seen),
                                                 probes.started.end());
            // The names are not sorted first, so modules of equal priority are also expected to
            // start in slot order.
            EXPECT_EQ(names, c.rounds[round]);
            for (std::size_t i = seen; i < expected; ++i) {
                if (round == 0) EXPECT_TRUE((probes.threads[i] == Engine::MainThread::Id())) << "the first round starts on the caller";
                else EXPECT_FALSE((probes.threads[i] == Engine::MainThread::Id())) << "later rounds go on on a pool thread";
            }
            // This holds in the last round as well: the end is not announced when the last module
            // starts, but when it has called its done.
            EXPECT_EQ(ends, 0);
            seen = expected;
            probes.Release();
        }
        ASSERT_TRUE(WaitFor([&] { return ends > 0; }));
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE((endThread == Engine::MainThread::Id()));
        // The handler refers to locals of this pass through the loop, so it has to be disconnected
        // before they go out of scope.
        FirebaseManager::OnInitialize().Disconnect(token);
    }
}

TEST_F(Firebase, WhatReachesTheSdkFollowsTheSettingsAndTheParameters)
{
    struct Case {
        const char* name;
        std::shared_ptr<ZuFirebaseSettings> settings;
        // Whether events and user properties should reach the SDK. The collection switch and the
        // user id are expected in all three cases, whatever the settings say.
        bool events;
    };
    const Case cases[] = {
        {"sending game analytics", Settings(true), true},
        {"not sending: the attribution module", Settings(false), false},
        {"no settings: the attribution module", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A start without game analytics leaves the attribution module in place.
        FirebaseManager::SetModule<Modules::Firebase::IFirebaseAnalytics>(
            std::make_shared<Modules::Firebase::FirebaseAnalyticsImplementation>());
        // The call record is shared by all cases, so without this the counts would include the
        // calls of the case before.
        Engine::Sdk::SdkCallRecord::Clear();
        auto backEnd = std::make_shared<FirebaseAnalyticsServiceImplementor>(c.settings);
        StartReport report;
        backEnd->SetDeviceId("device-1");
        Start(*backEnd, report);
        ASSERT_TRUE(WaitFor([&] { return report.reported.load(); }));
        EXPECT_EQ(report.status, InitializationStatus::Success);

        backEnd->SendEvent("no_parameters", std::nullopt);
        backEnd->SendEvent("empty_parameters", EventParameters{});
        // b is given before a on purpose: the expected text shows them in the caller's order and
        // not sorted.
        backEnd->SendEvent("full", EventParameters{{"b", "2"}, {"a", "1"}});
        backEnd->SetUserProperty("kind", "tester");
        // Gives the pool tasks time to run, including any that should not exist. The wait for
        // LogEvent below does not cover the user property.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The result is not checked, because the comparisons below decide. When events are
        // expected the wait ends at the third one, with a limit of 5.0. When none are expected the
        // condition stays false and the limit of 0.2 runs out.
        WaitFor([&] { return SdkCalls(FirebaseSdk::Name, "LogEvent").size() >= 3; }, c.events ? 5.0 : 0.2);

        EXPECT_EQ(SortedFirebaseLines("SetAnalyticsCollectionEnabled"),
                  std::vector<std::string>{"Firebase.SetAnalyticsCollectionEnabled(true)"});
        EXPECT_EQ(SortedFirebaseLines("SetUserId"), std::vector<std::string>{"Firebase.SetUserId(\"device-1\")"});
        if (c.events) {
            // Pool tasks: in any order. Absent and empty parameters send the event alone.
            EXPECT_EQ(SortedFirebaseLines("LogEvent"),
                      (std::vector<std::string>{"Firebase.LogEvent(\"empty_parameters\")",
                                                "Firebase.LogEvent(\"full\", {\"b\": \"2\", \"a\": \"1\"})",
                                                "Firebase.LogEvent(\"no_parameters\")"}));
            EXPECT_EQ(SortedFirebaseLines("SetUserProperty"),
                      std::vector<std::string>{"Firebase.SetUserProperty(\"kind\", \"tester\")"});
        } else {
            EXPECT_TRUE(SortedFirebaseLines("LogEvent").empty());
            EXPECT_TRUE(SortedFirebaseLines("SetUserProperty").empty());
        }
    }
}

TEST_F(Firebase, TheDeviceIdBecomesTheUserIdWhenTheStartHasEnded)
{
    // Holding the check keeps the start unfinished, so that the test can look at the state in
    // between.
    FirebaseSdk::HoldDependencyCheck();
    auto backEnd = std::make_shared<FirebaseAnalyticsServiceImplementor>(Settings(true));
    backEnd->SetDeviceId("early");
    StartReport report;
    Start(*backEnd, report);
    // The pause lets pool tasks run and the step lets main thread work run. Without them the two
    // checks below could pass merely because nothing had had its turn yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Engine::Runtime::Step();
    EXPECT_FALSE(report.reported);
    EXPECT_TRUE(SdkCalls(FirebaseSdk::Name, "SetUserId").empty()) << "before the start only kept";

    FirebaseSdk::ReleaseDependencyCheck();
    ASSERT_TRUE(WaitFor([&] { return report.reported.load(); }));
    EXPECT_EQ(report.status, InitializationStatus::Success);
    EXPECT_FALSE((report.thread == Engine::MainThread::Id())) << "reported where the rounds ended";
    // The order is part of the expectation: collection is switched on before the dependencies are
    // checked, the instance and the log level come after the check, and the kept id is sent last.
    EXPECT_EQ(SdkLines(FirebaseSdk::Name),
              (std::vector<std::string>{"SetAnalyticsCollectionEnabled(true)", "CheckAndFixDependenciesAsync()", "DefaultInstance()",
                                        "SetLogLevel(\"Debug\")", "SetUserId(\"early\")"}));

    // There is no wait before the check, so the id has to reach the SDK within this call and not
    // through a pool task.
    backEnd->SetDeviceId("later");
    EXPECT_EQ(SdkLines(FirebaseSdk::Name).back(), "SetUserId(\"later\")") << "after the start at once";

    // Without an id of its own the back-end asks the platform, on the main thread.
    Engine::Sdk::SdkCallRecord::Clear();
    std::thread::id asked;
    Modules::Analytics::AnalyticsPlatform::SetDeviceIdSource([&asked](auto callback) {
        asked = std::this_thread::get_id();
        callback("from-platform");
    });
    // Unlike the first back-end, this one gets no SetDeviceId before its start, and that is what
    // makes it ask the source.
    auto second = std::make_shared<FirebaseAnalyticsServiceImplementor>(Settings(true));
    StartReport secondReport;
    Start(*second, secondReport);
    ASSERT_TRUE(WaitFor([&] { return secondReport.reported.load(); }));
    EXPECT_TRUE((asked == Engine::MainThread::Id()));
    EXPECT_EQ(SdkLines(FirebaseSdk::Name).back(), "SetUserId(\"from-platform\")");
    // The source holds a reference to the local variable asked, so it is taken out before the test
    // returns.
    Modules::Analytics::AnalyticsPlatform::SetDeviceIdSource({});
}

TEST_F(Firebase, AFailedDependencyCheckIsLoggedAndTheStartStillSucceeds)
{
    // The status has to be set before the start, because the check runs as part of it.
    FirebaseSdk::SetDependencyStatus(DependencyStatus::UnavailableMissing);
    LogCapture capture;
    auto backEnd = std::make_shared<FirebaseAnalyticsServiceImplementor>(Settings(true));
    backEnd->SetDeviceId("device-1");
    StartReport report;
    Start(*backEnd, report);
    ASSERT_TRUE(WaitFor([&] { return report.reported.load(); }));
    // The status does not tell the caller that the check failed; only the logged error does.
    EXPECT_EQ(report.status, InitializationStatus::Success);
    EXPECT_TRUE(capture.Contains(LogType::Error, "Could not resolve all Firebase dependencies: UnavailableMissing"));
    // After a failed check the two calls that follow it in a normal start are left out.
    EXPECT_TRUE(SdkCalls(FirebaseSdk::Name, "DefaultInstance").empty());
    EXPECT_TRUE(SdkCalls(FirebaseSdk::Name, "SetLogLevel").empty());
    // The back-end goes on sending after the failed check. The event goes through a pool task, so
    // the test waits for it to appear.
    backEnd->SendEvent("still_sent", std::nullopt);
    EXPECT_TRUE(WaitFor([&] { return !SdkCalls(FirebaseSdk::Name, "LogEvent").empty(); }));
}
