/*
 * Routes calls and coroutine resumption to the main thread, sorts cancellations from faults, and
 * builds frame delays and the void WhenAll. A delay is a completion source raced by a frame timer
 * and a token callback; the first to complete it decides the outcome.
 */
#include "engine/threading/Task.h"

#include "engine/threading/FrameTimers.h"
#include "engine/threading/MainThread.h"

#include <mutex>

namespace Engine {
namespace Internal {

void RunOnMainThread(std::function<void()> call)
{
    if (MainThread::IsMainThread()) call();
    else MainThread::Post(std::move(call));
}

void ResumeOnMainThread(std::coroutine_handle<> handle)
{
    if (MainThread::IsMainThread()) handle.resume();
    else MainThread::Post([handle] { handle.resume(); });
}

bool IsCancellation(const std::exception_ptr& exception)
{
    if (!exception) return false;
    try {
        std::rethrow_exception(exception);
    } catch (const OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

void ReportUnobservedFault(const std::exception_ptr& exception) { Debug::LogException(exception); }

void TaskStateBase::ThrowIfUnsuccessful()
{
    // Marked before the switch because the faulted and canceled cases leave by throwing.
    observed_.store(true);
    switch (Status()) {
    case TaskStatus::RanToCompletion: return;
    case TaskStatus::Faulted: std::rethrow_exception(exception_);
    case TaskStatus::Canceled: throw OperationCanceledException("A task was canceled.");
    case TaskStatus::Running: break;
    }
    throw std::logic_error("The task has not completed yet");
}

} // namespace Internal

namespace {

// Ties a timer and a token registration together: whichever fires first completes the task
// and retires the other.
struct DelayLink {
    std::mutex mutex;
    CancellationRegistration registration;
    bool finished = false;

    void Finish()
    {
        CancellationRegistration registrationToDrop;
        {
            std::lock_guard lock(mutex);
            finished = true;
            registrationToDrop = std::move(registration);
        }
        // Dispose may wait for a callback on another thread, so the mutex is released first.
        registrationToDrop.Dispose();
    }
    void Keep(CancellationRegistration made)
    {
        {
            std::lock_guard lock(mutex);
            // Off the main thread, a Tick can finish the delay before the registration arrives
            // here; it is then disposed instead of stored.
            if (!finished) {
                registration = std::move(made);
                return;
            }
        }
        made.Dispose();
    }
};

Task<void> FrameDelay(double seconds, CancellationToken token, bool unscaled)
{
    if (token.IsCancellationRequested()) return Task<void>::FromCanceled();
    TaskCompletionSource<void> source;
    auto link = std::make_shared<DelayLink>();
    const TimerId timer = FrameTimers::After(
        seconds, unscaled,
        [source, link]() mutable {
            source.TrySetResult();
            link->Finish();
        },
        token);
    if (token.CanBeCanceled()) {
        // If the token was canceled since the first check, After returned 0 and Register runs this
        // at once: the task is canceled and Cancel(0) does nothing.
        link->Keep(token.Register([source, timer]() mutable {
            if (source.TrySetCanceled()) FrameTimers::Cancel(timer);
        }));
    }
    return source.Task();
}

} // namespace

Task<void> Delay(double seconds, CancellationToken token, bool unscaled)
{
    if (seconds <= 0.0) return token.IsCancellationRequested() ? Task<void>::FromCanceled() : Task<void>::CompletedTask();
    return FrameDelay(seconds, std::move(token), unscaled);
}

// Bypasses Delay, which would complete a zero delay at once instead of on the next Tick.
Task<void> NextFrame(CancellationToken token) { return FrameDelay(0.0, std::move(token), true); }

Task<void> WhenAll(std::vector<Task<void>> tasks)
{
    // JoinTasks completes from its children's continuations, so an empty list would never finish.
    if (tasks.empty()) return Task<void>::CompletedTask();
    return Internal::JoinTasks<void>(std::move(tasks), [](std::vector<Task<void>>&, auto& source) { source.TrySetResult(); });
}

} // namespace Engine
