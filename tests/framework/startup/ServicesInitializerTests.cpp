/*
 * Runs ServicesInitializer over scripted providers and checks how their separate reports become
 * one announced status. A provider starts directly, or through the pool after its PreInitialize
 * when it is async, and answers through its signal, from whichever thread it runs on. Once none is
 * pending, the result goes to the OnInitialized listeners and to the before and after hooks from
 * the main thread, at the next frame or pump. The tests therefore have to step or pump before they
 * look for it; only an empty list is announced inside Initialize itself.
 */
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "framework/startup/ServicesInitializer.h"
#include "engine/core/Time.h"
#include "engine/threading/MainThread.h"
#include "tests/support/EngineFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace Modules::General;
using Engine::LogCapture;
using Engine::LogType;

namespace InitTest {

// A provider scripted through its fields, which must be set before Initialize is called on the
// initializer, because a start may report at once.
struct Provider : Engine::Object, IInitializable {
    Engine::Signal<IInitializable*, InitializationStatus> signal;
    bool async = false;
    // When false, the provider stays pending until the test calls Report itself.
    bool reportAtOnce = true;
    InitializationStatus status = InitializationStatus::Success;
    // Atomic because a pool thread may raise it while the test thread reads it.
    std::atomic<int> initialized{0};
    bool consent = false;
    bool preInitialized = false;
    Engine::Signal<IInitializable*, InitializationStatus>& OnServiceInitialized() override { return signal; }
    bool IsAsyncInitializationEnabled() const override { return async; }
    void PreInitialize() override { preInitialized = true; }
    void SetUserConsent(bool c) override { consent = c; }
    void Initialize() override
    {
        ++initialized;
        if (reportAtOnce) Report();
    }
    // Sends the status held at this moment, on the calling thread.
    void Report() { signal.Emit(this, status); }
};

// Starts that throw: from PreInitialize (before any pool task) or from Initialize.
struct Throwing : Provider {
    bool throwInPreInitialize = false;
    // Replaces the base version, so preInitialized stays false for this type.
    void PreInitialize() override
    {
        if (throwInPreInitialize) throw std::runtime_error("no prep");
    }
    // Doesn't call the base version, so no signal is sent: a Failed result for this provider can
    // only come from the initializer.
    void Initialize() override
    {
        ++initialized;
        throw std::runtime_error("boom");
    }
};

// Both hooks write to one list, so a test sees their order and number as well as the status, for
// example "before:Failed" then "after:Failed".
struct Recording : ServicesInitializer {
    std::vector<std::string> calls;
    void BeforeInitializationCallback(InitializationStatus s) override { calls.push_back(std::string("before:") + Modules::General::ToString(s)); }
    void AfterInitializationCallback(InitializationStatus s) override { calls.push_back(std::string("after:") + Modules::General::ToString(s)); }
};

} // namespace InitTest

using namespace InitTest;
// The quoted namespace and the class name form the name that the log checks look for, as in
// "InitTest.Provider".
BRIM_TYPE(Provider, "InitTest")
BRIM_TYPE(Throwing, "InitTest", .Base<Provider>())

namespace {

class Initializer : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Services::ResetForTests();
        Corvel::Scheduling::Scheduler::ResetForTests();
        // Connected before any Initialize call, since an empty list is announced inside that call
        // and a later listener would miss it.
        initializer->OnInitialized().Connect([this](InitializationStatus s) { announced.push_back(s); });
    }
    // Built with the fixture object, before SetUp uses it, and new for each test.
    std::shared_ptr<Recording> initializer = std::make_shared<Recording>();
    std::vector<InitializationStatus> announced;

    // Steps frames until done, sleeping between them so pool threads get to run: bounded by
    // wall time, never by a frame count that a loaded machine can use up before the pool
    // thread is even scheduled. The bound only stops a broken test from hanging.
    static bool StepUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            // A timeout is told only through the result, so callers have to check it.
            if (std::chrono::steady_clock::now() > deadline) return false;
            Engine::Runtime::Step(1.0 / 60.0);
            // Asks again after the step, so a condition that the step fulfilled costs no sleep.
            // The condition can thus run twice in a round and must have no side effects.
            if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
};

} // namespace

TEST_F(Initializer, AnEmptyListAnnouncesNoneAtOnceWithoutTheAfterHook)
{
    // There is no report to wait for, so the result is checked without a step or a pump.
    initializer->Initialize({});
    EXPECT_EQ(announced, (std::vector<InitializationStatus>{InitializationStatus::None}));
    EXPECT_EQ(initializer->calls, (std::vector<std::string>{"before:None"}));
}

TEST_F(Initializer, OneAggregateInTheFrameAfterTheLastReport)
{
    auto ok = std::make_shared<Provider>();
    auto bad = std::make_shared<Provider>();
    bad->status = InitializationStatus::Failed;
    bad->reportAtOnce = false;
    LogCapture capture;
    // Three entries but two providers. The first one reports Success inside this call, and the
    // second stays pending.
    initializer->Initialize({ok, bad, ok});
    EXPECT_EQ(ok->initialized.load(), 1) << "a provider listed twice starts once";
    EXPECT_TRUE(ok->consent) << "no privacy manager: consent is set";
    Engine::Runtime::Step(0.016);
    EXPECT_TRUE(announced.empty()) << "one provider still pending";
    // The last pending report, and a Failed one: it outweighs the Success of the other provider in
    // the aggregate.
    bad->Report();
    EXPECT_TRUE(announced.empty()) << "announced on the next frame, not inside the report";
    Engine::Runtime::Step(0.016);
    EXPECT_EQ(announced, (std::vector<InitializationStatus>{InitializationStatus::Failed}));
    EXPECT_EQ(initializer->calls, (std::vector<std::string>{"before:Failed", "after:Failed"}));
    EXPECT_TRUE(capture.Contains(LogType::Error, "Service InitTest.Provider initialized with status Failed"));
    // One of the two providers succeeded, and its double listing doesn't count it twice.
    EXPECT_EQ(initializer->AvailableServices().size(), 1u);
}

// A start that waits for its providers between frames (the loading state's settle loop)
// gets the aggregate from a pump of the main thread's queue: the providers' answers cost
// the run no frame, whichever thread the last one came from.
TEST_F(Initializer, AReportFromAnotherThreadIsAnnouncedByThePumpBetweenFrames)
{
    auto atOnce = std::make_shared<Provider>();
    auto elsewhere = std::make_shared<Provider>();
    elsewhere->reportAtOnce = false;
    initializer->Initialize({atOnce, elsewhere});
    // Taken after the start and compared after the pump, to prove that no frame passed in between.
    const auto frames = Engine::Time::FrameCount();
    std::thread reporter([&] { elsewhere->Report(); });
    // Joining first means the report has finished when the next check runs, so an empty list isn't
    // just a matter of timing.
    reporter.join();
    EXPECT_TRUE(announced.empty()) << "never inside the report, on the reporting thread";
    Engine::MainThread::Pump();
    EXPECT_EQ(announced, (std::vector<InitializationStatus>{InitializationStatus::Success}));
    EXPECT_EQ(initializer->calls, (std::vector<std::string>{"before:Success", "after:Success"}));
    EXPECT_EQ(Engine::Time::FrameCount(), frames);
    // A second announcement still waiting in the queue would be delivered by this frame.
    Engine::Runtime::Step(0.016);
    EXPECT_EQ(announced.size(), 1u) << "announced once";
}

TEST_F(Initializer, APoolStartRunsPreInitializeOnTheMainThreadAndTheStartOnAWorker)
{
    auto pooled = std::make_shared<Provider>();
    pooled->async = true;
    auto task = initializer->Initialize({pooled});
    // Checked right after Initialize returns, with no frame stepped: the preparation has to run
    // inside the call.
    EXPECT_TRUE(pooled->preInitialized);
    // The announcement and the end of the task are waited for together, so the test doesn't depend
    // on which comes first.
    EXPECT_TRUE(StepUntil([&] { return !announced.empty() && task.IsCompleted(); }));
    EXPECT_EQ(announced, (std::vector<InitializationStatus>{InitializationStatus::Success}));
}

// A start that throws never reports by itself: the initializer reports it as Failed, so
// the run still ends with one aggregate, and the providers after it still start.
TEST_F(Initializer, AStartThatThrowsReportsFailedAndTheRunStillEnds)
{
    struct Case {
        const char* name;
        bool async;
        bool throwInPreInitialize;
        // True only for the pool start: a throw in the preparation comes before a pool task, and
        // so its number, exists.
        bool withTaskId;
    };
    const Case cases[] = {
        {"direct start", false, false, false},
        {"pool start", true, false, true},
        {"preparation before the pool start", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row uses its own initializer instead of the fixture's, so results and pending
        // counts start from nothing.
        auto ready = std::make_shared<Recording>();
        std::vector<InitializationStatus> results;
        ready->OnInitialized().Connect([&](InitializationStatus s) { results.push_back(s); });
        auto thrower = std::make_shared<Throwing>();
        thrower->async = c.async;
        thrower->throwInPreInitialize = c.throwInPreInitialize;
        auto after = std::make_shared<Provider>();
        LogCapture capture;
        // The throwing provider goes first, so the start of the second one shows that the run went
        // on past the exception.
        auto task = ready->Initialize({thrower, after});
        ASSERT_TRUE(StepUntil([&] { return !results.empty() && task.IsCompleted(); }));
        // The exception is turned into a Failed report and must not come out through the task.
        EXPECT_FALSE(task.IsFaulted());
        EXPECT_EQ(results, (std::vector<InitializationStatus>{InitializationStatus::Failed}));
        EXPECT_EQ(after->initialized.load(), 1) << "the next provider still starts";
        EXPECT_EQ(ready->PendingCount(), 0u);
        EXPECT_TRUE(capture.Contains(LogType::Error, "Service InitTest.Throwing initialized with status Failed"));
        const std::string error = c.throwInPreInitialize ? "no prep" : "boom";
        std::string text;
        // Keeps the last information line that starts with "Task ".
        for (const auto& entry : capture.Entries())
            if (entry.type == LogType::Log && entry.message.starts_with("Task ")) text = entry.message;
        ASSERT_FALSE(text.empty());
        // There is no space between the exception message and "with", so the log reads "boomwith
        // StackTrace". The marker has to match that exactly.
        const std::string marker = " Exception Message " + error + "with StackTrace ";
        const auto at = text.find(marker);
        ASSERT_NE(at, std::string::npos) << text;
        // Skips the five characters of "Task " and takes what stands before the marker. In "Task
        // 12 Exception Message ..." the marker is at 7, which gives two characters, "12"; without
        // a number it is at 5, which gives an empty text.
        const std::string id = text.substr(5, at - 5);
        if (c.withTaskId) {
            EXPECT_FALSE(id.empty()) << text;
            EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << text;
        } else {
            EXPECT_TRUE(id.empty()) << "no pool task was started: " << text;
        }
        EXPECT_GT(text.size(), at + marker.size()) << "the stack trace follows: " << text;
        EXPECT_NE(text.find('\n'), std::string::npos) << "one frame per line: " << text;
    }
}
