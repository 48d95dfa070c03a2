// Cancellation sources, tokens, registrations, linked sources and frame-driven timeouts.
#include "ThreadingFixture.h"

#include "engine/log/LogCapture.h"

#include <atomic>
#include <stdexcept>
#include <vector>

namespace Engine::Testing {
namespace {

using CancellationTest = ThreadingTest;

// Runs cancellation from simple callback order through linked sources and frame-driven timeouts to
// races between real threads. Tests take a token from a source, register callbacks on it, then
// cancel the source and check what ran. Time moves only through the fixture's Frame and Frames, so
// the timeout test needs no sleeping. The last two tests start threads that use the test's locals
// by reference, and therefore join them before those locals go out of scope.
TEST_F(CancellationTest, CallbacksRunOnceInRegistrationOrder)
{
    LogCapture capture;
    CancellationTokenSource source;
    auto token = source.Token();
    std::vector<int> order;
    token.Register([&] { order.push_back(1); });
    auto removed = token.Register([&] { order.push_back(99); });
    token.Register([] { throw std::runtime_error("callback fault"); });
    token.Register([&] { order.push_back(2); });
    // Takes 99 out before Cancel, while the throwing callback stays between 1 and 2. The expected
    // {1, 2} thus shows that a disposed callback is skipped and that a fault does not stop the
    // ones after it.
    removed.Dispose();

    EXPECT_FALSE(token.IsCancellationRequested());
    EXPECT_NO_THROW(token.ThrowIfCancellationRequested());
    source.Cancel();
    // A repeated Cancel must do nothing; running the callbacks again would give {1, 2, 1, 2}.
    source.Cancel();
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_TRUE(source.IsCancellationRequested());
    EXPECT_THROW(token.ThrowIfCancellationRequested(), OperationCanceledException);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(capture.Contains(LogType::Exception, "callback fault"));

    // Registering on a canceled token runs the callback at once.
    token.Register([&] { order.push_back(3); });
    EXPECT_EQ(order.back(), 3);
}

TEST_F(CancellationTest, NoneNeverCancels)
{
    CancellationToken none;
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.IsCancellationRequested());
    bool ran = false;
    none.Register([&] { ran = true; }).Dispose();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(CancellationTokenSource().Token().CanBeCanceled());
}

TEST_F(CancellationTest, DroppingTheRegistrationHandleKeepsTheCallback)
{
    CancellationTokenSource source;
    bool ran = false;
    { auto registration = source.Token().Register([&] { ran = true; }); }
    // The handle is already destroyed here, so its destructor must not unregister; removal takes
    // an explicit Dispose.
    source.Cancel();
    EXPECT_TRUE(ran);
}

TEST_F(CancellationTest, LinkedSourcesFollowTheirParents)
{
    CancellationTokenSource a, b;
    auto linked = CancellationTokenSource::CreateLinkedTokenSource({a.Token(), b.Token()});
    bool linkedRan = false;
    linked.Token().Register([&] { linkedRan = true; });

    linked.Cancel();
    EXPECT_FALSE(a.IsCancellationRequested()) << "a child does not cancel its parents";

    auto second = CancellationTokenSource::CreateLinkedTokenSource({a.Token(), b.Token()});
    EXPECT_FALSE(second.IsCancellationRequested());
    // One canceled parent out of two is enough, since a is never canceled here.
    b.Cancel();
    EXPECT_TRUE(second.IsCancellationRequested());
    EXPECT_TRUE(linkedRan);

    auto late = CancellationTokenSource::CreateLinkedTokenSource({b.Token()});
    EXPECT_TRUE(late.IsCancellationRequested()) << "a canceled parent cancels at once";
}

TEST_F(CancellationTest, ADestroyedLinkedSourceLeavesItsParent)
{
    CancellationTokenSource parent;
    std::weak_ptr<int> watch;
    {
        auto linked = CancellationTokenSource::CreateLinkedTokenSource({parent.Token()});
        auto marker = std::make_shared<int>(1);
        watch = marker;
        // Once the block ends, the copy held by this callback is the last owner of the marker. It
        // expires only if the linked source and its registrations are freed while the parent lives
        // on.
        linked.Token().Register([marker] {});
    }
    EXPECT_TRUE(watch.expired()) << "the parent must not keep the linked source alive";
    EXPECT_NO_THROW(parent.Cancel());
}

TEST_F(CancellationTest, CancelAfterRunsOnTheFrameClock)
{
    CancellationTokenSource source;
    source.CancelAfter(1.0);
    for (int i = 0; i < 9; ++i) Frame(0.0, 0.1);  // paused game: unscaled time still runs
    EXPECT_FALSE(source.IsCancellationRequested());
    // Called at 0.9 s of unscaled time, this moves the deadline from 1.0 to 1.4. Four more frames
    // reach 1.3, where the old countdown would already have fired, and the fifth reaches 1.4.
    source.CancelAfter(0.5);  // restarts the countdown
    Frames(4, 0.1);
    EXPECT_FALSE(source.IsCancellationRequested());
    Frame(0.1);
    EXPECT_TRUE(source.IsCancellationRequested());
    EXPECT_EQ(FrameTimers::PendingCount(), 0u) << "the first countdown was dropped";

    CancellationTokenSource scaled;
    scaled.CancelAfter(0.2, false);
    Frames(5, 0.0);
    EXPECT_FALSE(scaled.IsCancellationRequested());
    Frames(2, 0.1);
    EXPECT_TRUE(scaled.IsCancellationRequested());
}

TEST_F(CancellationTest, RacingRegistrationsAndCancelRunEveryCallbackOnce)
{
    constexpr int threads = 8;
    constexpr int perThread = 300;
    CancellationTokenSource source;
    std::atomic<int> ran{0};
    std::atomic<int> registered{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                // A callback registered before the cancel is run by Cancel, a later one at once by
                // Register. Either way each runs once, giving 8 * 300 = 2400.
                source.Token().Register([&] { ++ran; });
                ++registered;
            }
        });
    std::thread canceler([&] {
        while (registered.load() < threads * perThread / 2) std::this_thread::yield();
        source.Cancel();
    });
    for (auto& w : workers) w.join();
    canceler.join();
    EXPECT_EQ(ran.load(), threads * perThread);
}

TEST_F(CancellationTest, DisposeWaitsForACallbackRunningElsewhere)
{
    CancellationTokenSource source;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    auto registration = source.Token().Register([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished = true;
    });
    std::thread canceler([&] { source.Cancel(); });
    while (!started.load()) std::this_thread::yield();
    registration.Dispose();
    // Read before the join on purpose: after it the flag would be true even if Dispose had not
    // waited.
    EXPECT_TRUE(finished.load()) << "after Dispose the callback is no longer running";
    canceler.join();
}

} // namespace
} // namespace Engine::Testing
