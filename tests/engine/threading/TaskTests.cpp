// Coroutine tasks: frame-driven delays, pool work resuming on the main thread, results and
// exceptions through chains, cancellation, completion sources, WhenAll, fire-and-forget.
#include "ThreadingFixture.h"

#include "engine/log/LogCapture.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine::Testing {
namespace {

using TaskTest = ThreadingTest;

// Coroutines here wait for frame timers, pool work, other tasks or completion sources, while the
// tests drive them with frames or pumps and then read the task's state. A body runs inside the
// call until its first unfinished await, and its later steps run on the main thread even if the
// awaited work ended on another one. Results, exceptions and cancellations pass through each await
// into the outer task, where Result returns or throws them. Lambda bodies that capture test locals
// by reference need those locals, and the lambda object itself, to outlive the coroutine.
Task<int> TwoHalfSeconds(int value)
{
    co_await Delay(0.5);
    co_await Delay(0.5);
    co_return value;
}

Task<int> PlusOne(int value)
{
    int inner = co_await TwoHalfSeconds(value);
    co_return inner + 1;
}

TEST_F(TaskTest, ChainedDelaysCompleteOnTheFrameTheyAddUpTo)
{
    Task<int> task = PlusOne(41);
    for (int frame = 1; frame <= 9; ++frame) {
        Frame(0.1);
        ASSERT_FALSE(task.IsCompleted()) << "frame " << frame;
    }
    // The first delay ends on frame 5 and the second on frame 10. The inner return and the outer
    // addition then follow within that same frame, so 41 becomes 42 without an extra frame for
    // each level of the chain.
    Frame(0.1);
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result(), 42);
}

TEST_F(TaskTest, TasksAreEagerAndSynchronousBodiesCompleteInTheCall)
{
    std::vector<std::string> order;
    // The lambda is kept in a named variable because the coroutine reaches its captures through
    // the lambda object after every suspension; calling a temporary one would leave them dangling.
    auto body = [&]() -> Task<void> {
        order.push_back("started");
        co_await NextFrame();
        order.push_back("resumed");
    };
    Task<void> task = body();
    order.push_back("returned");
    EXPECT_EQ(order, (std::vector<std::string>{"started", "returned"}));
    Frame();
    EXPECT_EQ(order.back(), "resumed");
    EXPECT_TRUE(task.IsCompletedSuccessfully());

    // The awaited task is already complete, so the body never suspends and the outer task is done
    // when the call returns.
    auto immediate = []() -> Task<std::string> { co_return co_await Task<std::string>::FromResult("ready"); };
    Task<std::string> done = immediate();
    ASSERT_TRUE(done.IsCompleted());
    EXPECT_EQ(done.Result(), "ready");
}

TEST_F(TaskTest, PoolWorkRunsOffMainAndResumesOnTheMainThread)
{
    std::thread::id workerThread, resumedThread;
    auto job = [&]() -> Task<int> {
        int value = co_await RunOnPool([&] {
            workerThread = std::this_thread::get_id();
            return 6 * 7;
        });
        resumedThread = std::this_thread::get_id();
        co_await RunOnPool([] {});
        co_return value;
    };
    Task<int> task = job();
    // The continuation needs the main thread, so the test has to keep running frames; simply
    // blocking here would stop the task from ever finishing.
    ASSERT_TRUE(RunUntilDone(task));
    EXPECT_EQ(task.Result(), 42);
    EXPECT_NE(workerThread, MainThread::Id());
    EXPECT_EQ(resumedThread, MainThread::Id());
}

TEST_F(TaskTest, ManyPoolTasksJoinedByWhenAll)
{
    std::vector<Task<int>> parts;
    // Captures i by value, since the loop moves on while workers still run earlier items.
    for (int i = 0; i < 200; ++i) parts.push_back(RunOnPool([i] { return i * i; }));
    auto all = WhenAll(parts);
    ASSERT_TRUE(RunUntilDone(all));
    const auto& results = all.Result();
    ASSERT_EQ(results.size(), 200u);
    // Results follow the order of the list, whichever worker finished first.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], i * i);
}

// A type of its own, so that catching it shows the original exception type survives being stored
// and rethrown.
struct GameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes the string by value so that the coroutine owns a copy. A reference to the caller's
// temporary would dangle after the first suspension.
Task<int> FailsAfterAFrame(std::string message)
{
    co_await NextFrame();
    throw GameError(message);
}

TEST_F(TaskTest, ExceptionsAreStoredAndPropagateThroughAwaits)
{
    Task<int> failing = FailsAfterAFrame("inner");
    std::string caught;
    auto outer = [&]() -> Task<int> {
        try {
            // The stored exception is thrown again at the await, inside this try, so the catch
            // below receives it and the coroutine goes on.
            co_return co_await failing;
        } catch (const GameError& e) {
            caught = e.what();
        }
        int fromPool = 0;
        try {
            // The throw happens on a worker but surfaces here. The assignment is skipped and
            // fromPool stays 0, which makes the final result 0 - 1 = -1.
            fromPool = co_await RunOnPool([]() -> int { throw GameError("pool"); });
        } catch (const GameError& e) {
            caught += std::string("+") + e.what();
        }
        co_return fromPool - 1;
    };
    Task<int> task = outer();
    ASSERT_TRUE(RunUntilDone(task));
    EXPECT_EQ(caught, "inner+pool");
    EXPECT_EQ(task.Result(), -1);
    EXPECT_TRUE(failing.IsFaulted());
    // The fault stays stored after an await has consumed it, so asking again throws again.
    EXPECT_THROW(failing.Result(), GameError);

    auto rethrowing = []() -> Task<void> { co_await FailsAfterAFrame("passed on"); };
    Task<void> passedOn = rethrowing();
    ASSERT_TRUE(RunUntilDone(passedOn));
    EXPECT_TRUE(passedOn.IsFaulted());
    try {
        passedOn.Result();
        // Reached only if Result returns without throwing, which would otherwise let the test pass
        // unnoticed.
        FAIL() << "expected GameError";
    } catch (const GameError& e) {
        EXPECT_STREQ(e.what(), "passed on");
    }
}

TEST_F(TaskTest, AnUnobservedFaultIsLoggedWhenTheTaskGoesAway)
{
    LogCapture capture;
    // The returned handle dies at the end of this statement, yet the coroutine lives on until the
    // next frame. Its fault then has nobody left to read it and goes to the log.
    FailsAfterAFrame("nobody listened");  // fire-and-forget
    Frame();
    EXPECT_TRUE(capture.Contains(LogType::Exception, "nobody listened"));

    capture.Clear();
    {
        Task<int> observed = FailsAfterAFrame("looked at");
        Frame();
        // Reading the exception counts as observing it, so the handle's destruction logs nothing.
        EXPECT_NE(observed.Exception(), nullptr);
    }
    {
        CancellationTokenSource source;
        Task<void> canceled = Delay(1.0, source.Token());
        source.Cancel();
    }
    EXPECT_EQ(capture.Size(), 0u) << "observed faults and cancellations are not logged";
}

TEST_F(TaskTest, CancelingADelayCancelsTheAwaitingTask)
{
    CancellationTokenSource source;
    bool after = false;
    auto waiting = [&](CancellationToken token) -> Task<void> {
        co_await Delay(10.0, token);
        after = true;
    };
    Task<void> task = waiting(source.Token());
    Frames(3);
    // Called on the main thread, so the waiting coroutine resumes within this call and the task is
    // canceled on the next line without a frame in between.
    source.Cancel();
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_FALSE(after);
    EXPECT_THROW(task.Result(), OperationCanceledException);
    EXPECT_EQ(FrameTimers::PendingCount(), 0u) << "the canceled delay left no timer";

    EXPECT_TRUE(Delay(1.0, source.Token()).IsCanceled()) << "an already canceled token";
    EXPECT_TRUE(Delay(0.0).IsCompletedSuccessfully());

    // A coroutine may catch the cancellation and finish normally.
    CancellationTokenSource timeout;
    timeout.CancelAfter(0.5);
    auto tolerant = [](CancellationToken token) -> Task<std::string> {
        try {
            co_await Delay(5.0, token);
        } catch (const OperationCanceledException&) {
            co_return "timed out";
        }
        co_return "waited";
    };
    Task<std::string> soft = tolerant(timeout.Token());
    // Twenty frames of 0.02 reach 0.4 s, short of the 0.5 s timeout; five more reach it, long
    // before the 5 s delay would end.
    Frames(20, 0.02);
    EXPECT_FALSE(soft.IsCompleted());
    Frames(5, 0.02);
    ASSERT_TRUE(soft.IsCompletedSuccessfully());
    EXPECT_EQ(soft.Result(), "timed out");
}

TEST_F(TaskTest, CancelFromAnotherThreadResumesOnTheMainThread)
{
    CancellationTokenSource source;
    std::thread::id resumedOn;
    auto waiting = [&](CancellationToken token) -> Task<void> {
        try {
            co_await Delay(100.0, token);
        } catch (const OperationCanceledException&) {
            resumedOn = std::this_thread::get_id();
            // Rethrowing is what leaves the task canceled; swallowing the exception would complete
            // it successfully.
            throw;
        }
    };
    Task<void> task = waiting(source.Token());
    // The join guarantees that Cancel has returned before the check, so the task is unfinished
    // only because its continuation sits in the main-thread queue.
    std::thread([&] { source.Cancel(); }).join();
    EXPECT_FALSE(task.IsCompleted()) << "the continuation waits for the main thread";
    MainThread::Pump();
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_EQ(resumedOn, MainThread::Id());
}

TEST_F(TaskTest, FireAndForgetCoroutinesRunToCompletion)
{
    int progress = 0;
    // The counter comes in as a parameter, which is copied into the coroutine and so stays valid
    // after the handle is dropped. The int it points to must still outlive the walk, hence the
    // final wait for 100.
    auto walk = [](int* counter) -> Task<void> {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            ++*counter;
        }
        co_await RunOnPool([] {});
        *counter = 100;
    };
    walk(&progress);  // handle dropped at once
    Frames(3);
    // Not an exact 3, because a quick worker may let the third frame carry the walk through to 100
    // already.
    EXPECT_GE(progress, 3);
    EXPECT_TRUE(PumpUntil([&] { return progress == 100; }));
}

TEST_F(TaskTest, CompletionSourceFromAnotherThreadHopsToMain)
{
    TaskCompletionSource<std::string> source;
    std::thread::id resumedOn;
    std::string got;
    auto waiter = [&]() -> Task<void> {
        got = co_await source.Task();
        resumedOn = std::this_thread::get_id();
    };
    Task<void> task = waiter();
    std::thread([&] { source.SetResult("from worker"); }).join();
    // The source's own task completes on the worker at once; only the coroutine waiting for it is
    // held back until the pump.
    EXPECT_TRUE(source.Task().IsCompleted());
    EXPECT_FALSE(task.IsCompleted());
    MainThread::Pump();
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(got, "from worker");
    EXPECT_EQ(resumedOn, MainThread::Id());

    // The first outcome is final: the Try form reports false, the others throw, and the stored
    // result does not change.
    EXPECT_FALSE(source.TrySetResult("again"));
    EXPECT_THROW(source.SetResult("again"), std::logic_error);
    EXPECT_THROW(source.SetCanceled(), std::logic_error);
    EXPECT_EQ(source.Task().Result(), "from worker");

    TaskCompletionSource<void> pending;
    EXPECT_THROW(pending.Task().Result(), std::logic_error) << "never blocks";
    pending.SetException(std::make_exception_ptr(GameError("set")));
    EXPECT_THROW(pending.Task().Result(), GameError);
}

TEST_F(TaskTest, ContinueWithRunsOnTheMainThread)
{
    TaskCompletionSource<int> source;
    std::vector<std::string> calls;
    std::thread::id ranOn;
    source.Task().ContinueWith([&](const Task<int>& t) {
        ranOn = std::this_thread::get_id();
        calls.push_back("value " + std::to_string(t.Result()));
    });
    std::thread([&] { source.SetResult(5); }).join();
    // Nothing ran on the worker, which is also why the vector needs no lock.
    EXPECT_TRUE(calls.empty());
    MainThread::Pump();
    EXPECT_EQ(calls, (std::vector<std::string>{"value 5"}));
    EXPECT_EQ(ranOn, MainThread::Id());

    // Already complete, on the main thread: runs at once.
    source.Task().ContinueWith([&] { calls.push_back("no argument"); });
    EXPECT_EQ(calls.back(), "no argument");

    LogCapture capture;
    // The source is complete, so this runs during the call; its exception goes to the log and does
    // not reach the caller.
    source.Task().ContinueWith([] { throw GameError("continuation fault"); });
    EXPECT_TRUE(capture.Contains(LogType::Exception, "continuation fault"));
}

TEST_F(TaskTest, WhenAllWaitsForEveryTaskAndReportsTheFirstFault)
{
    std::vector<TaskCompletionSource<void>> sources(3);
    std::vector<Task<void>> tasks;
    for (auto& s : sources) tasks.push_back(s.Task());
    Task<void> all = WhenAll(tasks);

    // The third task faults first in time and the second one last, yet "second" is reported,
    // because position in the list decides.
    sources[2].SetException(std::make_exception_ptr(GameError("third")));
    sources[0].SetResult();
    EXPECT_FALSE(all.IsCompleted()) << "still waiting for the second";
    sources[1].SetException(std::make_exception_ptr(GameError("second")));
    ASSERT_TRUE(all.IsFaulted());
    try {
        all.Result();
        FAIL() << "expected GameError";
    } catch (const GameError& e) {
        EXPECT_STREQ(e.what(), "second") << "first in list order";
    }

    // With nothing to wait for, an empty list completes at once.
    EXPECT_TRUE(WhenAll(std::vector<Task<void>>{}).IsCompletedSuccessfully());
    CancellationTokenSource cancel;
    cancel.Cancel();
    EXPECT_TRUE(WhenAll({Task<void>::CompletedTask(), Delay(1.0, cancel.Token())}).IsCanceled());

    Task<void> delays = WhenAll({Delay(0.1), Delay(0.3), NextFrame()});
    // Two frames reach 0.2 s, which finishes the 0.1 s delay and the next-frame wait; the 0.3 s
    // delay holds the whole back until the third.
    Frames(2, 0.1);
    EXPECT_FALSE(delays.IsCompleted());
    Frame(0.1);
    EXPECT_TRUE(delays.IsCompletedSuccessfully());
}

TEST_F(TaskTest, EmptyHandlesAndReadyMadeTasks)
{
    // A handle with no task behind it answers state questions with false, but asking for its
    // result throws.
    Task<int> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.IsCompleted());
    EXPECT_THROW(empty.Result(), std::logic_error);

    EXPECT_EQ(Task<int>::FromResult(3).Result(), 3);
    EXPECT_TRUE(Task<int>::FromCanceled().IsCanceled());
    // Must exist before the block below, because the unread fault is logged when the handle is
    // destroyed at its end.
    LogCapture capture;
    { auto faulted = Task<void>::FromException(std::make_exception_ptr(GameError("ready-made"))); }
    EXPECT_TRUE(capture.Contains(LogType::Exception, "ready-made"));
}

} // namespace
} // namespace Engine::Testing
