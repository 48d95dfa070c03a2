// Cooperative cancellation: a source cancels, its tokens report it and run registered
// callbacks. Thread-safe; a default token never cancels.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

// Thrown (and stored in tasks) when an operation stops because cancellation was requested.
class OperationCanceledException : public std::runtime_error {
public:
    OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
    explicit OperationCanceledException(const std::string& message) : std::runtime_error(message) {}
};

namespace Internal {
struct CancellationState;
}

// One registered callback. Destroying the handle does NOT unregister (so ignoring the
// return value of Register is fine); call Dispose for that.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(CancellationRegistration&&) noexcept = default;
    CancellationRegistration& operator=(CancellationRegistration&&) noexcept = default;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;

    // Unregisters the callback. After Dispose returns the callback will not start; if it is
    // running on another thread right now, Dispose waits for it to finish.
    void Dispose();

private:
    friend class CancellationToken;
    CancellationRegistration(std::weak_ptr<Internal::CancellationState> state, std::uint64_t id)
        : state_(std::move(state)), id_(id) {}
    std::weak_ptr<Internal::CancellationState> state_;
    std::uint64_t id_ = 0;
};

class CancellationToken {
public:
    // The token that never cancels.
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const;
    // False for None: nothing can ever cancel it.
    bool CanBeCanceled() const { return state_ != nullptr; }
    // Throws OperationCanceledException when cancellation was requested.
    void ThrowIfCancellationRequested() const;

    // Runs the callback once, on the thread that cancels, in registration order. When
    // cancellation already happened it runs now, on the caller's thread. An exception from a
    // callback is logged and the other callbacks still run.
    CancellationRegistration Register(std::function<void()> callback) const;

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.state_ == b.state_; }

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<Internal::CancellationState> state) : state_(std::move(state)) {}
    std::shared_ptr<Internal::CancellationState> state_;
};

// Copies share one source (it is a handle, like the tokens).
class CancellationTokenSource {
public:
    CancellationTokenSource();

    CancellationToken Token() const { return CancellationToken(state_); }
    // Requests cancellation and runs the callbacks on this thread. Later calls do nothing.
    void Cancel();
    bool IsCancellationRequested() const;

    // Cancels once `seconds` have passed on the frame clock (FrameTimers), unscaled by
    // default so that pausing the game does not stall timeouts. Calling it again restarts
    // the countdown. The timer holds the source weakly.
    void CancelAfter(double seconds, bool unscaled = true);

    // A source that also cancels when any of the given tokens does.
    static CancellationTokenSource CreateLinkedTokenSource(const std::vector<CancellationToken>& tokens);
    static CancellationTokenSource CreateLinkedTokenSource(std::initializer_list<CancellationToken> tokens)
    {
        return CreateLinkedTokenSource(std::vector<CancellationToken>(tokens));
    }

private:
    std::shared_ptr<Internal::CancellationState> state_;
};

} // namespace Engine
