// Main-thread queue, thread pool and frame timers.
#include "ThreadingFixture.h"

#include "engine/log/LogCapture.h"
#include "engine/threading/ThreadPool.h"

#include <atomic>
#include <map>
#include <stdexcept>
#include <vector>

namespace Engine::Testing {
namespace {

using MainThreadTest = ThreadingTest;

// Checks three ways of running work later: a queue that the main thread empties with Pump, a pool
// of worker threads, and timers advanced by frames. The queue and timer tests use the shared
// fixture, which clears both before and after each test. The pool tests build their own pools and
// count on shutdown or destruction to finish pending work before they read the counters. In all
// three, a callback that throws is logged and the work after it still runs.
TEST_F(MainThreadTest, PostsFromManyThreadsAllRunInPerThreadOrder)
{
    constexpr int threads = 8;
    constexpr int perThread = 1000;
    std::vector<std::vector<int>> seen(threads);  // touched on the main thread only
    int ran = 0;
    bool allOnMain = true;

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                MainThread::Post([&, t, i] {
                    allOnMain = allOnMain && MainThread::IsMainThread();
                    seen[t].push_back(i);
                    // A plain int is enough, because the posted calls run inside Pump on this
                    // thread, after the posters have been joined.
                    ++ran;
                });
        });
    // Joining first makes the pending count exact: 8 * 1000 = 8000 calls.
    for (auto& p : posters) p.join();

    EXPECT_EQ(MainThread::PendingCount(), static_cast<size_t>(threads * perThread));
    EXPECT_EQ(MainThread::Pump(), static_cast<size_t>(threads * perThread));
    EXPECT_EQ(ran, threads * perThread);
    EXPECT_TRUE(allOnMain);
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(perThread));
        // Only the order within one poster is fixed, 0 to 999; calls from different threads may
        // interleave freely.
        for (int i = 0; i < perThread; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(MainThreadTest, PumpRacesWithPostersWithoutLosingCalls)
{
    constexpr int threads = 8;
    constexpr int perThread = 1000;
    std::atomic<int> ran{0};
    std::atomic<int> postersDone{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) MainThread::Post([&] { ++ran; });
            ++postersDone;
        });
    while (postersDone.load() < threads) MainThread::Pump();
    for (auto& p : posters) p.join();
    // The last poster can queue calls after the loop's final Pump has taken its batch and then
    // raise postersDone, which ends the loop. This Pump collects what was left behind.
    MainThread::Pump();
    EXPECT_EQ(ran.load(), threads * perThread);
}

TEST_F(MainThreadTest, CallsPostedDuringPumpWaitForTheNextPump)
{
    std::vector<std::string> order;
    MainThread::Post([&] {
        order.push_back("first");
        MainThread::Post([&] { order.push_back("posted during pump"); });
    });
    MainThread::Post([&] { order.push_back("second"); });

    // Pump runs just the calls queued when it began, so a call that posts another cannot keep one
    // Pump going forever.
    EXPECT_EQ(MainThread::Pump(), 2u);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(MainThread::Pump(), 1u);
    EXPECT_EQ(order.back(), "posted during pump");
    EXPECT_EQ(MainThread::Pump(), 0u);
}

TEST_F(MainThreadTest, AThrowingCallIsLoggedAndTheRestStillRun)
{
    LogCapture capture;
    int ran = 0;
    MainThread::Post([&] { ++ran; });
    // Placed between two counting calls, so that ran == 2 proves Pump went on past the fault.
    MainThread::Post([] { throw std::runtime_error("bad call"); });
    MainThread::Post([&] { ++ran; });
    MainThread::Pump();
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(capture.Contains(LogType::Exception, "bad call"));
}

TEST_F(MainThreadTest, OtherThreadsAreNotMainAndCannotPump)
{
    LogCapture capture;
    int ran = 0;
    MainThread::Post([&] { ++ran; });
    // Both start values are the opposite of what is expected, so the checks pass only if the other
    // thread really wrote them.
    bool otherIsMain = true;
    size_t pumped = 99;
    std::thread other([&] {
        otherIsMain = MainThread::IsMainThread();
        pumped = MainThread::Pump();
    });
    other.join();
    EXPECT_TRUE(MainThread::IsMainThread());
    EXPECT_FALSE(otherIsMain);
    EXPECT_EQ(pumped, 0u);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(capture.Contains(LogType::Error, "off the main thread"));
    // The refused Pump left the call in the queue, and it runs now.
    MainThread::Pump();
    EXPECT_EQ(ran, 1);
}

// ---------------------------------------------------------------- ThreadPool

TEST(ThreadPoolTest, RunsEverythingOffTheCallerAndDrainsOnShutdown)
{
    // A plain TEST has no fixture to set the main thread, so it is done here.
    MainThread::Initialize();
    std::atomic<int> done{0};
    std::atomic<bool> anyOnCaller{false};
    const auto caller = std::this_thread::get_id();
    {
        ThreadPool pool(3);
        EXPECT_EQ(pool.WorkerCount(), 3);
        for (int i = 0; i < 500; ++i)
            pool.Run([&] {
                if (std::this_thread::get_id() == caller) anyOnCaller = true;
                ++done;
            });
        // Returns only after the queued items have run, so the count of 500 can be read at once
        // without polling.
        pool.Shutdown();
        EXPECT_EQ(done.load(), 500) << "pending work runs before the workers stop";

        LogCapture capture;
        // This item is dropped with a warning. The count still being 500 after the block shows
        // that it ran neither on a worker nor on the caller.
        pool.Run([&] { ++done; });
        EXPECT_TRUE(capture.Contains(LogType::Warning, "after shutdown"));
    }
    EXPECT_EQ(done.load(), 500);
    EXPECT_FALSE(anyOnCaller.load());
    EXPECT_GE(ThreadPool::DefaultWorkerCount(), 1);
    EXPECT_GE(ThreadPool::Shared().WorkerCount(), 1);
}

TEST(ThreadPoolTest, ThrowingWorkIsLoggedAndTheWorkerCarriesOn)
{
    LogCapture capture;
    std::atomic<int> done{0};
    {
        // With a single worker both items share one thread, so done == 1 proves that the thread
        // outlived the exception. Leaving the block destroys the pool, which finishes the pending
        // work first.
        ThreadPool pool(1);
        pool.Run([] { throw std::runtime_error("worker fault"); });
        pool.Run([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 1);
    EXPECT_TRUE(capture.Contains(LogType::Exception, "worker fault"));
}

// ---------------------------------------------------------------- FrameTimers

using FrameTimersTest = ThreadingTest;

TEST_F(FrameTimersTest, SixtyFramesOfASixtiethMakeOneSecond)
{
    int fired = 0;
    FrameTimers::After(1.0, false, [&] { ++fired; });
    Frames(59);
    EXPECT_EQ(fired, 0);
    // Sixty additions of 1/60 in floating point need not give exactly 1.0, yet the timer has to
    // fire on this frame and not one later.
    Frame();
    EXPECT_EQ(fired, 1);
    Frames(100);
    EXPECT_EQ(fired, 1) << "a timer fires once";
    EXPECT_EQ(FrameTimers::PendingCount(), 0u);
}

TEST_F(FrameTimersTest, ScaledTimersHoldWhileTimeIsStopped)
{
    int scaled = 0, unscaled = 0;
    FrameTimers::After(0.5, false, [&] { ++scaled; });
    FrameTimers::After(0.5, true, [&] { ++unscaled; });
    for (int i = 0; i < 10; ++i) Frame(0.0, 0.1);  // paused game: timeScale 0
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
    Frames(5, 0.1);
    EXPECT_EQ(scaled, 1);
}

TEST_F(FrameTimersTest, DueTimersRunEarliestDeadlineFirst)
{
    std::vector<int> order;
    FrameTimers::After(0.3, false, [&] { order.push_back(3); });
    FrameTimers::After(0.1, false, [&] { order.push_back(1); });
    FrameTimers::After(0.2, false, [&] { order.push_back(2); });
    FrameTimers::After(0.1, false, [&] { order.push_back(11); });
    // One large step makes all four due together. They run by deadline, and equal deadlines keep
    // the order they were added in, so 1 comes before 11.
    Frame(1.0);
    EXPECT_EQ(order, (std::vector<int>{1, 11, 2, 3}));
}

TEST_F(FrameTimersTest, TimersAddedByACallbackWaitForTheNextTick)
{
    std::vector<std::string> order;
    FrameTimers::After(0.0, false, [&] {
        order.push_back("outer");
        // Due at once, but held for the next tick, so a callback that keeps adding zero-length
        // timers cannot trap a tick in a loop.
        FrameTimers::After(0.0, false, [&] { order.push_back("inner"); });
    });
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"outer"}));
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(FrameTimersTest, CancelAndTokensDropTimersEvenWhenDueInTheSameTick)
{
    LogCapture capture;
    std::vector<int> fired;
    CancellationTokenSource source;
    FrameTimers::After(0.1, false, [&] { fired.push_back(1); }, source.Token());
    // Declared before the callback that captures it by reference; the real id is assigned below,
    // before the tick reads it.
    TimerId second = 0;
    FrameTimers::After(0.1, false, [&] {
        fired.push_back(2);
        EXPECT_TRUE(FrameTimers::Cancel(second));  // due in this tick as well
    });
    // The later deadline puts this timer behind the one that cancels it, although both are due in
    // the same step.
    second = FrameTimers::After(0.2, false, [&] { fired.push_back(3); });
    const TimerId fourth = FrameTimers::After(0.1, false, [&] { fired.push_back(4); });
    FrameTimers::After(0.1, false, [] { throw std::runtime_error("timer fault"); });
    FrameTimers::After(0.3, false, [&] { fired.push_back(5); });

    source.Cancel();
    EXPECT_TRUE(FrameTimers::Cancel(fourth));
    EXPECT_FALSE(FrameTimers::Cancel(fourth));
    // A token that is already canceled adds no timer, and the returned id is 0.
    EXPECT_EQ(FrameTimers::After(0.1, false, [&] { fired.push_back(6); }, source.Token()), 0u);

    Frame(1.0);
    // Timer 1 was dropped by its token, 3 by the callback of 2, 4 by Cancel, and 6 was never
    // added. That leaves 2 and 5, with 5 running despite the fault before it.
    EXPECT_EQ(fired, (std::vector<int>{2, 5}));
    EXPECT_TRUE(capture.Contains(LogType::Exception, "timer fault"));
}

} // namespace
} // namespace Engine::Testing
