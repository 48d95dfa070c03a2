// The server-time check against a local peer: the request it makes, the offset and the
// stored time of a good answer, the corrected time that never goes back, and every way a
// check can fail without changing anything.
#include "devtools/peers/LocalPeers.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/log/LogCapture.h"
#include "platform/native/CheckServerTimeService.h"
#include "platform/native/Reachability.h"
#include "tests/platform/native/NativeFixture.h"


using namespace ZunKit;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::LogCapture;
using Engine::LogType;
using Engine::TimeSpan;
using Peers::Reply;

namespace {

// Runs the server-time service against a scripted HTTP peer on this machine, with a fake clock as
// the device's time. The fixture sets the identifier and version that make up the build query and
// then creates the service on the peer's origin; a test scripts an answer, starts a check and
// steps the runtime until the task ends. A good answer sets two things: the offset read from the
// service, and the last real time, which is static and so shared by all services. Failures are
// told apart by the logged line, while both values must stay as they were.
constexpr const char* NetworkProblem = "Check time: network problem!";
constexpr const char* CannotBeHandled = "Check time: Data cannot be handled";

} // namespace

class ServerTime : public BrimTest::NativeTest {
protected:
    void SetUp() override
    {
        NativeTest::SetUp();
        Engine::Application::Info info;
        // The build query joins the part of the identifier after its second dot to the version:
        // com.maker.game and 1.4.2 give game1.4.2.
        info.identifier = "com.maker.game";
        info.version = "1.4.2";
        Engine::Application::Configure(info);
        // A fatal check, because without a bound port the origin handed to the service would lead
        // nowhere.
        ASSERT_TRUE(peer.Bound());
        service = std::make_shared<CheckServerTimeService>(peer.Origin());
        // Short, so that a peer which hangs ends as a network problem while StepUntil is still
        // waiting.
        service->SetCheckTimeout(1.0);
    }
    void TearDown() override
    {
        // The service goes first, since it may still be subscribed to reports from the base
        // fixture. The application info is process-wide and is cleared so that it does not leak
        // into other tests.
        service.reset();
        Engine::Application::Configure({});
        NativeTest::TearDown();
    }

    static bool StepUntil(const std::function<bool()>& done) { return BrimTest::StepUntil(done, 3000); }
    // Runs one check to its end. A fatal assertion leaves just this helper, so after a timeout the
    // test is marked failed but its caller carries on.
    void Check()
    {
        auto task = service->CheckServerTime(10);
        ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));
        task.Result();
    }
    // Adds the quotes, because the service takes the time as a JSON string and refuses the bare
    // text.
    void AnswerTime(const std::string& time) { peer.Script("/v1/info/time", {Reply(200, "\"" + time + "\"")}); }
    // Gives null when the current clock is not the fake one, so it relies on the base fixture
    // having installed it.
    static std::shared_ptr<Engine::FakeClock> Clock() { return std::dynamic_pointer_cast<Engine::FakeClock>(Engine::Clock::Current()); }

    // Declared ahead of the service, so the peer exists before the service is pointed at it and
    // outlives it.
    Peers::ScriptedPeer peer;
    std::shared_ptr<CheckServerTimeService> service;
};

TEST(ServerTimeUrl, TheBuildPartFollowsTheFirstTwoSegments)
{
    // In com.maker.game.beta the first two segments are dropped and game.beta stays whole. With
    // fewer than three segments nothing is left, and the trailing dot of com.maker. leaves an
    // empty third one.
    const std::pair<const char*, const char*> cases[] = {
        {"com.maker.game", "game"}, {"com.maker.game.beta", "game.beta"}, {"com.maker", ""}, {"game", ""}, {"com.maker.", ""},
    };
    for (const auto& [bundle, part] : cases) EXPECT_EQ(CheckServerTimeService::BuildPart(bundle), part) << bundle;
}

TEST_F(ServerTime, AGoodAnswerSetsTheOffsetAndTheStoredTime)
{
    AnswerTime("2030-01-01T00:00:00.000Z");
    EXPECT_EQ(service->WebRequestUrl(), peer.Origin() + "/v1/info/time?build=game1.4.2");
    Check();
    ASSERT_EQ(peer.Count(), 1u);
    const auto seen = peer.Last();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/v1/info/time?build=game1.4.2");
    EXPECT_FALSE(seen.Header("Authorization"));

    const DateTime server(2030, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(CheckServerTimeService::LastRealUtcTime(), server) << "device time now minus the offset, at the answer";
    EXPECT_EQ(CheckServerTimeService::LastRealUtcTime().Kind(), DateTimeKind::Utc);
    // The offset is device time minus server time. A device at 10:00 with the server at 12:00 has
    // minus two hours, and 10:00 minus that gives 12:00 again.
    const TimeSpan offset = service->CheatedTime();
    EXPECT_LT(offset.Ticks(), 0) << "the device is behind 2030";
    // Exact equality works because the fake clock does not move between the two readings.
    EXPECT_EQ(service->RealUtcTime(), DateTime::UtcNow() - offset);
    EXPECT_GE(service->RealUtcTime(), server);
    EXPECT_EQ(service->CheckedDate(), service->RealUtcTime());

    // The device's clock moved back a day: the corrected time does not follow it back.
    Clock()->Advance(-86400.0);
    // The offset is unchanged, so the raw corrected time drops by the same day and falls below the
    // answer. CheckedDate then returns the stored time, the later of the two.
    EXPECT_LT(service->RealUtcTime(), server);
    EXPECT_EQ(service->CheckedDate(), CheckServerTimeService::LastRealUtcTime());
}

TEST_F(ServerTime, BeforeAnyCheckTheDevicesTimeHolds)
{
    // MinValue stands for no check yet. The value is static, so one left behind by an earlier test
    // would show up here.
    EXPECT_EQ(CheckServerTimeService::LastRealUtcTime(), DateTime::MinValue());
    EXPECT_EQ(service->CheatedTime().Ticks(), 0);
    EXPECT_EQ(service->CheckedDate(), DateTime::UtcNow());
}

TEST_F(ServerTime, AnswersThatCannotBeUsedChangeNothing)
{
    struct Case {
        const char* what;
        Peers::Answer answer;
        const char* logged; // nullptr: nothing is logged
    };
    // Error statuses and a JSON null pass silently, even a 500 with a good body; a body of the
    // wrong shape logs one error, and a hang logs the network problem. The length 31 counts 26 for
    // the quoted time, 1 for the NUL and 4 for junk; without it the text would end at the NUL and
    // be a good answer.
    const Case cases[] = {
        {"500", Reply(500, "\"2030-01-01T00:00:00.000Z\""), nullptr},
        {"404", Reply(404), nullptr},
        {"a JSON null", Reply(200, "null"), nullptr},
        {"an empty body", Reply(200, ""), CannotBeHandled},
        {"not JSON", Reply(200, "2030-01-01T00:00:00.000Z"), CannotBeHandled},
        {"an object", Reply(200, "{\"time\": \"2030-01-01T00:00:00.000Z\"}"), CannotBeHandled},
        {"a number", Reply(200, "1893456000"), CannotBeHandled},
        {"no milliseconds", Reply(200, "\"2030-01-01T00:00:00Z\""), CannotBeHandled},
        {"no zone", Reply(200, "\"2030-01-01T00:00:00.000\""), CannotBeHandled},
        {"a space for the T", Reply(200, "\"2030-01-01 00:00:00.000Z\""), CannotBeHandled},
        {"a month 13", Reply(200, "\"2030-13-01T00:00:00.000Z\""), CannotBeHandled},
        {"a number past a double", Reply(200, "1e999"), CannotBeHandled},
        {"junk after a NUL", Reply(200, std::string("\"2030-01-01T00:00:00.000Z\"\0junk", 31)), CannotBeHandled},
        {"a hang", Peers::Hanging(), NetworkProblem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one service, so each also shows that the failure before it did not block
        // the next check.
        peer.Script("/v1/info/time", {c.answer});
        LogCapture capture;
        Check();
        if (c.logged) {
            EXPECT_TRUE(capture.Contains(LogType::Error, c.logged));
            EXPECT_EQ(capture.Count(LogType::Error), 1u);
        } else {
            // Size counts lines of every type, so a silent case may not log even a warning.
            EXPECT_EQ(capture.Size(), 0u);
        }
        EXPECT_EQ(CheckServerTimeService::LastRealUtcTime(), DateTime::MinValue());
        EXPECT_EQ(service->CheatedTime().Ticks(), 0);
        EXPECT_FALSE(service->IsChecking()) << "the next check may run";
    }

    // Nobody listening: the network failure is reported the same way.
    LogCapture capture;
    auto unreachable = std::make_shared<CheckServerTimeService>("http://127.0.0.1:1");
    auto task = unreachable->CheckServerTime(10);
    ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));
    EXPECT_TRUE(capture.Contains(LogType::Error, NetworkProblem));
}

TEST_F(ServerTime, OneCheckAtATime)
{
    AnswerTime("2030-01-01T00:00:00.000Z");
    // Nothing steps the runtime until StepUntil below, so the two further requests arrive while
    // this check is still running.
    auto first = service->CheckServerTime(10);
    service->TryCheckServerTime();
    auto second = service->CheckServerTime(10);
    EXPECT_TRUE(second.IsCompleted()) << "dropped while the first runs";
    ASSERT_TRUE(StepUntil([&] { return first.IsCompleted(); }));
    EXPECT_EQ(peer.Count(), 1u);
    Check();
    EXPECT_EQ(peer.Count(), 2u) << "once the first ended, the next one runs";
}

TEST_F(ServerTime, ChecksAgainWhenTheNetworkComesBackAndOnTheReturnToTheFront)
{
    AnswerTime("2030-01-01T00:00:00.000Z");
    bool completed = false;
    // Completion is expected before any step is run, so the start does not wait for the network.
    // The third callback is the failure path and fails the test if it is called.
    service->InitializeService(nullptr, [&] { completed = true; }, [](auto*, auto) { ADD_FAILURE(); });
    EXPECT_TRUE(completed) << "at once: the check goes on in the background";
    ASSERT_TRUE(StepUntil([&] { return !service->IsChecking(); }));
    EXPECT_EQ(peer.Count(), 1u);

    // Settle and Step come before the wait: IsChecking is still false until the report has reached
    // the service, so waiting at once could end before the check began.
    auto report = [&](std::int32_t status) {
        sim->ReportNetworkStatus(status);
        Settle();
        Engine::Runtime::Step();
        ASSERT_TRUE(StepUntil([&] { return !service->IsChecking(); }));
    };
    report(0);
    EXPECT_EQ(peer.Count(), 1u) << "no network: no check";
    report(2);
    EXPECT_EQ(peer.Count(), 2u) << "the network is back";
    // From 2 to 1 the network was not lost in between, yet a check runs: a change to a connected
    // status is enough.
    report(1);
    EXPECT_EQ(peer.Count(), 3u);

    sim->ReportVisibility(false);
    Settle();
    Engine::Runtime::Step();
    EXPECT_EQ(peer.Count(), 3u) << "going to the background checks nothing";
    sim->ReportVisibility(true);
    Settle();
    // The return to the front is handed on with the next frame, so the check cannot begin without
    // this step.
    Engine::Runtime::Step();
    ASSERT_TRUE(StepUntil([&] { return !service->IsChecking(); }));
    EXPECT_EQ(peer.Count(), 4u) << "the return to the front checks";

    // A service that is gone hears nothing more.
    service.reset();
    // 0 followed by 2 started a check earlier in this test. The run afterwards gives a
    // subscription left behind the time to act before the count is read.
    sim->ReportNetworkStatus(0);
    Settle();
    sim->ReportNetworkStatus(2);
    Settle();
    Engine::Runtime::Run(30);
    EXPECT_EQ(peer.Count(), 4u);
}

TEST_F(ServerTime, WithoutATimeServerNothingIsAsked)
{
    // An empty address turns the check off: the start still completes, a later request does
    // nothing and there is no URL.
    auto none = std::make_shared<CheckServerTimeService>("");
    LogCapture capture;
    bool completed = false;
    none->InitializeService(nullptr, [&] { completed = true; }, nullptr);
    EXPECT_TRUE(completed);
    // One line in all and of type Log, so a missing address is a notice and not an error.
    EXPECT_EQ(capture.Size(), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Log, "No time server is set: the server-time check is skipped"));
    none->TryCheckServerTime();
    Engine::Runtime::Run(30);
    EXPECT_EQ(none->WebRequestUrl(), "");
    EXPECT_TRUE(sim->Calls().empty()) << "not even the native subscriptions";
    EXPECT_EQ(CheckServerTimeService::LastRealUtcTime(), DateTime::MinValue());

    // A bare host is reached over https.
    EXPECT_EQ(CheckServerTimeService("time.example.org").WebRequestUrl(), "https://time.example.org/v1/info/time?build=game1.4.2");
}
