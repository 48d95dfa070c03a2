// Per-frame streams and timers against the frame loop on the fake clock.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/rx/Observable.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineFixture.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Steps the runtime by hand and checks on which frames, in what order and how often the handlers
// of time-based streams run. Each table row sets a time scale, subscribes one timer or interval,
// steps a given number of frames and compares the recorded frame numbers with the expected ones.
// The other tests subscribe from inside a component, end streams early, throw from a handler,
// restart the runtime or make timers in rounds. A stream has to be subscribed before the steps
// that should reach it, and the locals its handler writes to must outlive those steps.
class FrameStreams : public BrimTest::EngineTest {};

struct TimerCase {
    // Becomes part of the test's name, so it has to be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    bool interval;
    double seconds;
    float timeScale;
    bool unscaled;
    double frameDelta;
    // Steps to run. Timer rows that fire go on well past the tick, 60 steps for a tick on frame
    // 30, so a second tick would show.
    int frames;
    std::vector<std::int64_t> tickFrames; // Time::FrameCount() at each delivery
    bool completed;
};

class TimerTable : public BrimTest::EngineTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTable, TicksOnTheExpectedFrames)
{
    const auto& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    std::vector<std::int64_t> frames;
    std::vector<std::int64_t> values;
    bool completed = false;
    auto stream = c.interval ? Observable::Interval(c.seconds, c.unscaled) : Observable::Timer(c.seconds, c.unscaled);
    auto sub = stream->Subscribe(
        [&](std::int64_t v) {
            frames.push_back(Time::FrameCount());
            values.push_back(v);
        },
        [&] { completed = true; });
    for (int i = 0; i < c.frames; ++i) Runtime::Step(c.frameDelta);
    // The handlers hold references to the locals above, so the stream ends before they go. It also
    // ends before the checks: an interval row that expects no completion shows that disposing does
    // not report one.
    sub->Dispose();

    EXPECT_EQ(frames, c.tickFrames);
    // Values count up from 0 with the deliveries, not with the time passed; a timer's single value
    // is 0.
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], static_cast<std::int64_t>(i));
    EXPECT_EQ(completed, c.completed);
}

// 1/60 has no exact binary form. The rows still expect whole frame numbers, so summed rounding
// errors must not push a tick to the next frame.
constexpr double kFrame = 1.0 / 60.0;

// The tick frame is the delay divided by the time one step adds. At scale 0.5 a step adds 1/120 s,
// so 0.5 s ends on frame 60; at scale 0 a scaled stream gains nothing and stays silent, while an
// unscaled one still fires on frame 30. A 0.35 s step spans three intervals of 0.1 s but yields
// one tick, with no catching up.
INSTANTIATE_TEST_SUITE_P(
    Table, TimerTable,
    ::testing::Values(
        TimerCase{"TimerScaled", false, 0.5, 1.0f, false, kFrame, 60, {30}, true},
        TimerCase{"TimerScaledPaused", false, 0.5, 0.0f, false, kFrame, 120, {}, false},
        TimerCase{"TimerScaledSlowMotion", false, 0.5, 0.5f, false, kFrame, 90, {60}, true},
        TimerCase{"TimerUnscaledPaused", false, 0.5, 0.0f, true, kFrame, 60, {30}, true},
        TimerCase{"TimerUnscaledRunning", false, 0.5, 1.0f, true, kFrame, 60, {30}, true},
        TimerCase{"IntervalFirstTickAfterOneInterval", true, 0.25, 1.0f, false, kFrame, 60, {15, 30, 45, 60}, false},
        TimerCase{"IntervalScaledPaused", true, 0.25, 0.0f, false, kFrame, 60, {}, false},
        TimerCase{"IntervalUnscaledPaused", true, 0.25, 0.0f, true, kFrame, 60, {15, 30, 45, 60}, false},
        TimerCase{"IntervalLongerFramesTickOncePerFrame", true, 0.1, 1.0f, true, 0.35, 3, {1, 2, 3}, false},
        TimerCase{"IntervalZeroTicksEveryFrame", true, 0.0, 1.0f, false, kFrame, 3, {1, 2, 3}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Subscribes when its Update runs on the chosen frame.
struct LateStarter : MonoBehaviour {
    std::int64_t startFrame = 0;
    // Points at a vector of the test, which must set it before the start frame comes.
    std::vector<std::int64_t>* fired = nullptr;
    DisposablePtr sub;
    void Update() override
    {
        // The frame number matches once, so one timer is made even though Update goes on running.
        if (Time::FrameCount() != startFrame) return;
        sub = Observable::Timer(0.5)->Subscribe([this](std::int64_t) { fired->push_back(Time::FrameCount()); });
    }
};

TEST_F(FrameStreams, TimerCountsFromTheFrameItWasSubscribedIn)
{
    std::vector<std::int64_t> fired;
    auto* starter = GameObject::Create("starter")->AddComponent<LateStarter>();
    starter->startFrame = 10;
    starter->fired = &fired;
    for (int i = 0; i < 60; ++i) Runtime::Step(kFrame);
    // Subscribed during frame 10, the timer needs 30 further steps of 1/60 s. An answer of 39
    // would mean that frame 10's own step had been counted.
    EXPECT_EQ(fired, (std::vector<std::int64_t>{40}));
}

TEST_F(FrameStreams, DisposedTimerNeverFires)
{
    int fired = 0;
    Observable::Timer(0.1)->Subscribe([&](std::int64_t) { ++fired; })->Dispose();
    // Two timers due on the same frame: the first one disposes the second.
    DisposablePtr second;
    // The handle is dropped here, which does not end the subscription. The handler reads `second`
    // when it runs, by which time the next line has filled it.
    Observable::Timer(0.2)->Subscribe([&](std::int64_t) { second->Dispose(); });
    second = Observable::Timer(0.2)->Subscribe([&](std::int64_t) { ++fired; });
    Runtime::Run(30);
    // Zero needs both halves: the timer disposed at once stays silent, and the one due on the same
    // frame is skipped after its neighbour disposed it.
    EXPECT_EQ(fired, 0);
}

struct PhaseLog : MonoBehaviour {
    std::string* log = nullptr;
    void FixedUpdate() override { *log += "F "; }
    void Update() override { *log += "U "; }
    void LateUpdate() override { *log += "L "; }
};

TEST_F(FrameStreams, PerFrameStreamsTickAfterTheComponentsOfTheirPhase)
{
    std::string log;
    GameObject::Create("log")->AddComponent<PhaseLog>()->log = &log;
    auto a = Observable::EveryUpdate()->Subscribe([&](std::int64_t n) { log += "u" + std::to_string(n) + " "; });
    auto b = Observable::EveryLateUpdate()->Subscribe([&](std::int64_t n) { log += "l" + std::to_string(n) + " "; });
    // Subscribed last but expected first in the log: the phase decides the order, not the time of
    // subscribing.
    auto c = Observable::EveryFixedUpdate()->Subscribe([&](std::int64_t n) { log += "f" + std::to_string(n) + " "; });
    Runtime::Step(0.02);
    Runtime::Step(0.02);
    // Each step of 0.02 runs one fixed update, and each stream keeps its own count from 0, so the
    // second step logs f1, u1 and l1.
    EXPECT_EQ(log, "F f0 U u0 L l0 F f1 U u1 L l1 ");
    a->Dispose();
    b->Dispose();
    c->Dispose();
    log.clear();
    Runtime::Step(0.02);
    EXPECT_EQ(log, "F U L ");
}

TEST_F(FrameStreams, ThrowingHandlerIsLoggedAndDroppedOthersGoOn)
{
    LogCapture capture;
    int good = 0, bad = 0;
    Observable::EveryUpdate()->Subscribe([&](std::int64_t) {
        ++bad;
        throw std::runtime_error("tick failed");
    });
    Observable::EveryUpdate()->Subscribe([&](std::int64_t) { ++good; });
    Runtime::Run(3);
    // The throwing handler is called on the first of three frames and then no more, while the
    // other one gets all three.
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(good, 3);
    EXPECT_EQ(capture.Count(LogType::Exception), 1u);
}

TEST_F(FrameStreams, ShutdownDropsEverythingPending)
{
    int events = 0;
    auto sub = Observable::EveryUpdate()->Subscribe([&](std::int64_t) { ++events; }, [&] { ++events; });
    Observable::Timer(0.1, true)->Subscribe([&](std::int64_t) { ++events; }, [&] { ++events; });
    Observable::Interval(0.1)->Subscribe([&](std::int64_t) { ++events; });
    // Copied before the shutdown, so that the runtime can be started again with the same settings.
    const RuntimeConfig config = Runtime::Config();
    Runtime::Shutdown();
    Runtime::Initialize(config);
    Runtime::Run(30);
    // A handle from the run that was shut down may still be disposed in the next one.
    sub->Dispose();
    EXPECT_EQ(events, 0);
}

// Timers and their observers are made per call from recycled blocks: one made where an
// ended one was keeps only its own settings and starts unstopped.
TEST_F(FrameStreams, TimersMadeAgainAndAgainKeepNothingOfTheEndedOnes)
{
    std::vector<std::int64_t> fired;
    bool completed = false;
    // An interval ticking every frame, and a timer that completed: both let go.
    Observable::Interval(0.0)->Subscribe([](std::int64_t) {})->Dispose();
    Observable::Timer(0.0)->Subscribe([](std::int64_t) {}, [&] { completed = true; });
    Runtime::Run(2);
    ASSERT_TRUE(completed);
    completed = false;

    // Frames have already passed, so the expected frame is counted from here.
    const std::int64_t start = Time::FrameCount();
    // Adding the value to the frame distance checks both at once: 30 + 0 is right, while a count
    // left over from an ended interval would give 31 or more.
    auto sub = Observable::Timer(0.5)->Subscribe([&](std::int64_t v) { fired.push_back(Time::FrameCount() - start + v); },
                                                 [&] { completed = true; });
    for (int i = 0; i < 60; ++i) Runtime::Step(kFrame);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{30})) << "once, at its own time, with its own count";
    EXPECT_TRUE(completed);

    // Once the blocks are there, a timer per call costs no heap call.
    fired.reserve(32);
    // A delay of 0.1 s spans about six of these steps, so several timers are pending at a time.
    // The closing run lets the last ones fire and end before the next round.
    const auto churn = [&fired] {
        for (int i = 0; i < 8; ++i) {
            Observable::Timer(0.1)->Subscribe([&fired](std::int64_t) { fired.push_back(-1); });
            Runtime::Step(kFrame);
        }
        Runtime::Run(10);
    };
    // The first round may allocate; the second, measured one must find what it needs already
    // there.
    churn();
    const long before = AllocationCount();
    churn();
    EXPECT_EQ(AllocationCount() - before, 0);
    // One tick of the 0.5 s timer and 8 from each of two rounds. 17 stays below the reserved 32,
    // so the vector does not grow while allocations are counted.
    EXPECT_EQ(fired.size(), 17u);
}

} // namespace
