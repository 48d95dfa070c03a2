/*
 * Moves work to the main thread, either waiting for its result or leaving it to the scheduler. The
 * waiting form posts to the main thread's queue and blocks on a condition variable until the work
 * finishes or the time runs out.
 */
#include "platform/native/internal/MainThreadHandOff.h"

#include "engine/core/NumberText.h"
#include "engine/log/Debug.h"
#include "engine/threading/MainThread.h"
#include "framework/scheduling/Scheduler.h"
#include "platform/native/ThreadDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace ZunKit::Internal {

void RunOnMainThreadAndWait(const std::function<void()>& work, double timeoutSeconds, const std::string& what)
{
    if (ThreadDispatcher::IsMainThread()) {
        work();
        return;
    }
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::exception_ptr error;
    };
    // Shared ownership, and the copy of work in the lambda, keep both valid when the waiter has
    // timed out and left before the work runs.
    auto pending = std::make_shared<Pending>();
    Engine::MainThread::Post([pending, work] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            // Caught here so that the error reaches the waiting thread instead of escaping into
            // the main thread's queue. After a timeout nobody rethrows it.
            error = std::current_exception();
        }
        std::lock_guard lock(pending->mutex);
        pending->finished = true;
        pending->error = error;
        pending->done.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    // The predicate covers spurious wakeups and work that finished before the wait began.
    if (!pending->done.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return pending->finished; })) {
        lock.unlock();
        Engine::Debug::LogError(what + " did not run on the main thread within " + Engine::Invariant::ToString(timeoutSeconds) +
                                " s; the reporting thread goes on without it");
        return;
    }
    if (pending->error) std::rethrow_exception(pending->error);
}

void CallOnNextFrame(std::function<void()> work, bool unscaled)
{
    Corvel::Scheduling::IScheduler* scheduler = Corvel::Scheduling::Scheduler::Instance();
    scheduler->CallMethodWithDelay(Corvel::Scheduling::SchedulerTarget::Identity(scheduler), std::move(work), 0.0f, unscaled);
}

} // namespace ZunKit::Internal
