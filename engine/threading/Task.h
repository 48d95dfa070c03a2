// Coroutine tasks whose continuations run on the main thread (the engine's synchronization
// context).
//
//   Task<int> LoadAsync(CancellationToken token) {
//       co_await Delay(0.5, token);                           // frame-driven, via FrameTimers
//       int n = co_await RunOnPool([] { return Parse(); });  // pool, then back on main
//       co_return n;
//   }
//
// Tasks are eager: a coroutine runs up to its first suspension inside the call. After any
// suspension it resumes on the main thread: right away when the awaited work completes on
// the main thread, else through MainThread::Post (so on the next Pump). A task keeps its
// result or exception; an exception thrown in the body faults the task, an
// OperationCanceledException cancels it. A faulted task that nobody observed logs its error
// when its last handle goes away.
//
// Lifetimes: the coroutine frame owns itself and frees itself when the body ends; Task
// handles are cheap copies sharing one state. Dropping every handle (fire-and-forget:
// `SaveAsync();`) does not stop the coroutine. A coroutine whose awaited work never
// completes (e.g. its timer was cleared) stays suspended and is never freed. As always with
// coroutines, lambda captures and reference parameters must outlive the first suspension.
// Results are copied out to each awaiter, so T must be copyable.
#pragma once

#include "engine/log/Debug.h"
#include "engine/threading/CancellationToken.h"
#include "engine/threading/ThreadPool.h"
#include "engine/threading/internal/TaskState.h"

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

template <class T = void>
class Task;
template <class T = void>
class TaskCompletionSource;

namespace Internal {

struct TaskAccess {
    template <class T>
    static const std::shared_ptr<TaskState<T>>& State(const Task<T>& task) { return task.state_; }
    template <class T>
    static Task<T> Make(std::shared_ptr<TaskState<T>> state) { return Task<T>(std::move(state)); }
};

template <class T>
struct TaskAwaiter {
    std::shared_ptr<TaskState<T>> state;

    bool await_ready() const noexcept { return state->IsCompleted(); }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        // False when the task completed in between: carry on without suspending.
        return state->AddContinuation([handle] { ResumeOnMainThread(handle); });
    }
    T await_resume()
    {
        state->ThrowIfUnsuccessful();
        if constexpr (!std::is_void_v<T>) return state->Value();
    }
};

template <class T>
struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::exception_ptr exception;

    Task<T> get_return_object() { return TaskAccess::Make<T>(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }
};

template <class T>
struct Promise;

// Frees the frame first, then publishes the outcome: continuations may resume other
// coroutines inline, and none of them should run with this frame still half alive.
struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) noexcept
    {
        auto& promise = handle.promise();
        auto state = std::move(promise.state);
        std::exception_ptr exception = std::move(promise.exception);
        if constexpr (requires { promise.result; }) {
            if (exception) {
                handle.destroy();
                state->TrySetFromException(std::move(exception));
                return;
            }
            auto value = std::move(*promise.result);
            handle.destroy();
            state->TrySetResult(std::move(value));
        } else {
            handle.destroy();
            if (exception) state->TrySetFromException(std::move(exception));
            else state->TrySetResult();
        }
    }
    void await_resume() noexcept {}
};

template <class T>
struct Promise : PromiseBase<T> {
    std::optional<T> result;
    void return_value(T value) { result.emplace(std::move(value)); }
    FinalAwaiter final_suspend() noexcept { return {}; }
};

template <>
struct Promise<void> : PromiseBase<void> {
    void return_void() {}
    FinalAwaiter final_suspend() noexcept { return {}; }
};

} // namespace Internal

template <class T>
class Task {
public:
    using promise_type = Internal::Promise<T>;
    using ValueType = T;

    // An empty handle; IsValid() is false and awaiting it throws std::logic_error.
    Task() = default;

    bool IsValid() const { return state_ != nullptr; }
    TaskStatus Status() const { return state_ ? state_->Status() : TaskStatus::Running; }
    bool IsCompleted() const { return state_ && state_->IsCompleted(); }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::RanToCompletion; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    // The result of a completed task; rethrows its exception (OperationCanceledException
    // when canceled). Never blocks: reading a task that is still running throws
    // std::logic_error, since waiting on the main thread would stop the very loop that
    // completes it.
    decltype(auto) Result() const
    {
        auto& state = CheckedState();
        state.ThrowIfUnsuccessful();
        if constexpr (!std::is_void_v<T>) return static_cast<const T&>(state.Value());
    }

    // The fault of a completed task, or null; counts as observing it.
    std::exception_ptr Exception() const { return state_ ? state_->Exception() : nullptr; }

    // Calls back on the main thread once the task completed, with the task (or with no
    // argument). Runs at once when it completed already and this is the main thread. An
    // exception from the callback is logged.
    template <class F>
    void ContinueWith(F&& callback) const
    {
        CheckValid();
        using Callback = std::decay_t<F>;
        auto state = state_;
        auto run = [state, callback = Callback(std::forward<F>(callback))]() {
            Internal::RunOnMainThread([state, callback]() mutable {
                try {
                    if constexpr (std::is_invocable_v<Callback&, const Task<T>&>) callback(Task<T>(state));
                    else callback();
                } catch (...) {
                    Debug::LogException(std::current_exception());
                }
            });
        };
        if (!state->AddContinuation(run)) run();
    }

    Internal::TaskAwaiter<T> operator co_await() const
    {
        CheckValid();
        return Internal::TaskAwaiter<T>{state_};
    }

    template <class U = T>
        requires(!std::is_void_v<T> && std::is_convertible_v<U, T>)
    static Task FromResult(U&& value)
    {
        auto state = std::make_shared<Internal::TaskState<T>>();
        state->TrySetResult(T(std::forward<U>(value)));
        return Task(std::move(state));
    }
    static Task CompletedTask()
        requires std::is_void_v<T>
    {
        auto state = std::make_shared<Internal::TaskState<T>>();
        state->TrySetResult();
        return Task(std::move(state));
    }
    static Task FromException(std::exception_ptr exception)
    {
        auto state = std::make_shared<Internal::TaskState<T>>();
        state->TrySetException(std::move(exception));
        return Task(std::move(state));
    }
    static Task FromCanceled()
    {
        auto state = std::make_shared<Internal::TaskState<T>>();
        state->TrySetCanceled();
        return Task(std::move(state));
    }

private:
    friend struct Internal::TaskAccess;
    explicit Task(std::shared_ptr<Internal::TaskState<T>> state) : state_(std::move(state)) {}
    void CheckValid() const
    {
        if (!state_) throw std::logic_error("The task handle is empty");
    }
    auto& CheckedState() const
    {
        auto* state = state_.get();
        if (!state) throw std::logic_error("The task handle is empty");
        return *state;
    }

    std::shared_ptr<Internal::TaskState<T>> state_;
};

// A task completed by hand. Completing it is safe from any thread: awaiting coroutines and
// ContinueWith callbacks still run on the main thread.
template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<Internal::TaskState<T>>()) {}

    ::Engine::Task<T> Task() const { return Internal::TaskAccess::Make<T>(state_); }

    // The Try forms return false when the task had completed already; the others then throw
    // std::logic_error.
    // Each completion holds its own reference: a continuation run inside it may destroy
    // this source.
    template <class U = T>
        requires(!std::is_void_v<T> && std::is_convertible_v<U, T>)
    bool TrySetResult(U&& value)
    {
        auto state = state_;
        return state->TrySetResult(T(std::forward<U>(value)));
    }
    bool TrySetResult()
        requires std::is_void_v<T>
    {
        auto state = state_;
        return state->TrySetResult();
    }
    bool TrySetException(std::exception_ptr exception)
    {
        auto state = state_;
        return state->TrySetException(std::move(exception));
    }
    bool TrySetCanceled()
    {
        auto state = state_;
        return state->TrySetCanceled();
    }

    template <class U = T>
        requires(!std::is_void_v<T> && std::is_convertible_v<U, T>)
    void SetResult(U&& value)
    {
        Check(TrySetResult(std::forward<U>(value)));
    }
    void SetResult()
        requires std::is_void_v<T>
    {
        Check(TrySetResult());
    }
    void SetException(std::exception_ptr exception) { Check(TrySetException(std::move(exception))); }
    void SetCanceled() { Check(TrySetCanceled()); }

private:
    static void Check(bool completedNow)
    {
        if (!completedNow) throw std::logic_error("The task was already completed");
    }
    std::shared_ptr<Internal::TaskState<T>> state_;
};

// Completes after `seconds` of frame time (FrameTimers; scaled unless `unscaled`). A delay of
// zero or less is complete at once. Canceling the token ends the task as canceled, so an
// awaiting coroutine gets OperationCanceledException and, unless it catches it, is canceled too.
Task<void> Delay(double seconds, CancellationToken token = {}, bool unscaled = false);

// Completes on the next frame (the next FrameTimers::Tick).
Task<void> NextFrame(CancellationToken token = {});

// Runs fn on the shared thread pool; awaiting the task resumes on the main thread with fn's
// result. An exception from fn faults the task (OperationCanceledException cancels it). A
// token canceled before the work starts cancels it without running fn.
template <class F>
auto RunOnPool(F&& fn, CancellationToken token = {}) -> Task<std::invoke_result_t<std::decay_t<F>&>>
{
    using R = std::invoke_result_t<std::decay_t<F>&>;
    TaskCompletionSource<R> source;
    ThreadPool::Shared().Run([source, fn = std::decay_t<F>(std::forward<F>(fn)), token]() mutable {
        if (token.IsCancellationRequested()) {
            source.TrySetCanceled();
            return;
        }
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
                source.TrySetResult();
            } else {
                source.TrySetResult(fn());
            }
        } catch (...) {
            if (Internal::IsCancellation(std::current_exception())) source.TrySetCanceled();
            else source.TrySetException(std::current_exception());
        }
    });
    return source.Task();
}

// Completes once every task has. Faults with the exception of the first faulted task in
// list order (all children count as observed); else canceled if any was; else succeeds.
Task<void> WhenAll(std::vector<Task<void>> tasks);

namespace Internal {

// Completes once every task has: with the exception of the first faulted task in list
// order (all children count as observed), else canceled if any was, else through
// `succeed(tasks, source)`.
template <class R, class T, class Succeed>
Task<R> JoinTasks(std::vector<Task<T>> tasks, Succeed succeed)
{
    struct Join {
        std::vector<Task<T>> tasks;
        std::atomic<std::size_t> remaining{0};
        TaskCompletionSource<R> source;
    };
    auto join = std::make_shared<Join>();
    join->tasks = std::move(tasks);
    join->remaining = join->tasks.size();
    auto finish = [join, succeed] {
        if (join->remaining.fetch_sub(1) != 1) return;
        for (auto& task : join->tasks) TaskAccess::State(task)->MarkObserved();
        for (auto& task : join->tasks)
            if (task.IsFaulted()) {
                join->source.TrySetException(task.Exception());
                return;
            }
        for (auto& task : join->tasks)
            if (task.IsCanceled()) {
                join->source.TrySetCanceled();
                return;
            }
        succeed(join->tasks, join->source);
    };
    for (auto& task : join->tasks) {
        const auto& state = TaskAccess::State(task);
        if (!state) throw std::logic_error("WhenAll was given an empty task handle");
        if (!state->AddContinuation(finish)) finish();
    }
    return join->source.Task();
}

} // namespace Internal

// The same for tasks with results; the results come in list order.
template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks)
{
    if (tasks.empty()) return Task<std::vector<T>>::FromResult(std::vector<T>{});
    return Internal::JoinTasks<std::vector<T>>(std::move(tasks), [](std::vector<Task<T>>& done, auto& source) {
        std::vector<T> results;
        results.reserve(done.size());
        for (auto& task : done) results.push_back(task.Result());
        source.TrySetResult(std::move(results));
    });
}

} // namespace Engine
