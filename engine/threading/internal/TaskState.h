// Shared state behind Task handles and TaskCompletionSource: status, result or exception,
// and the continuations waiting for completion. Owned jointly by every handle, the running
// coroutine and pending continuations, so it outlives whichever of them goes first.
#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace Engine {

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

namespace Internal {

// Runs the call at once when on the main thread, else posts it to the main-thread queue.
void RunOnMainThread(std::function<void()> call);
// Resumes a suspended coroutine on the main thread (at once when already there).
void ResumeOnMainThread(std::coroutine_handle<> handle);
// True when the exception is an OperationCanceledException (or derived).
bool IsCancellation(const std::exception_ptr& exception);
void ReportUnobservedFault(const std::exception_ptr& exception);

class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    // A fault nobody looked at (Result, co_await, Exception) is logged here, so failures
    // of fire-and-forget tasks are not silent.
    virtual ~TaskStateBase()
    {
        if (status_.load() == TaskStatus::Faulted && !observed_.load()) ReportUnobservedFault(exception_);
    }

    TaskStatus Status() const { return status_.load(std::memory_order_acquire); }
    bool IsCompleted() const { return Status() != TaskStatus::Running; }

    // Adds a continuation run on the completing thread right after completion. Returns false,
    // without keeping it, when the task has completed already: the caller then goes on itself.
    bool AddContinuation(std::function<void()> continuation)
    {
        std::lock_guard lock(mutex_);
        if (status_.load(std::memory_order_relaxed) != TaskStatus::Running) return false;
        continuations_.push_back(std::move(continuation));
        return true;
    }

    bool TrySetException(std::exception_ptr exception)
    {
        return TryComplete(TaskStatus::Faulted, [&] { exception_ = std::move(exception); });
    }
    bool TrySetCanceled()
    {
        return TryComplete(TaskStatus::Canceled, [] {});
    }
    // Cancellation exceptions cancel the task, others fault it (the rule for coroutine bodies
    // and pool work).
    bool TrySetFromException(std::exception_ptr exception)
    {
        if (IsCancellation(exception)) return TrySetCanceled();
        return TrySetException(std::move(exception));
    }

    std::exception_ptr Exception()
    {
        observed_.store(true);
        return IsCompleted() ? exception_ : nullptr;
    }
    void MarkObserved() { observed_.store(true); }

    // For a completed task: throws its exception, or OperationCanceledException when canceled.
    void ThrowIfUnsuccessful();

protected:
    template <class Write>
    bool TryComplete(TaskStatus status, Write&& write)
    {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(mutex_);
            if (status_.load(std::memory_order_relaxed) != TaskStatus::Running) return false;
            write();
            status_.store(status, std::memory_order_release);
            run.swap(continuations_);
        }
        // Continuations only resume or post; they do not throw.
        for (auto& continuation : run) continuation();
        return true;
    }

private:
    std::mutex mutex_;
    std::atomic<TaskStatus> status_{TaskStatus::Running};
    std::exception_ptr exception_;
    std::vector<std::function<void()>> continuations_;
    std::atomic<bool> observed_{false};
};

template <class T>
class TaskState final : public TaskStateBase {
public:
    bool TrySetResult(T value)
    {
        return TryComplete(TaskStatus::RanToCompletion, [&] { value_.emplace(std::move(value)); });
    }
    const T& Value() const { return *value_; }

private:
    std::optional<T> value_;
};

template <>
class TaskState<void> final : public TaskStateBase {
public:
    bool TrySetResult()
    {
        return TryComplete(TaskStatus::RanToCompletion, [] {});
    }
};

} // namespace Internal
} // namespace Engine
