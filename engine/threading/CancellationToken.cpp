/*
 * Signals cancellation once through a state shared by sources and tokens, while registrations and
 * timers hold it weakly. Register stores callbacks in the state's map; Cancel sets the flag, then
 * drains the map with the mutex released, so callbacks may call back in. Deadlines and parent
 * tokens end in the same Cancel.
 */
#include "engine/threading/CancellationToken.h"

#include "engine/log/Debug.h"
#include "engine/threading/FrameTimers.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace Engine {
namespace Internal {

struct CancellationState {
    std::mutex mutex;
    std::condition_variable callbackFinished;
    // Written under the mutex but atomic, so tokens can poll it without locking.
    std::atomic<bool> canceled{false};
    // Keyed by registration id, so iteration is registration order.
    std::map<std::uint64_t, std::function<void()>> callbacks;
    std::uint64_t nextId = 1;
    std::uint64_t runningId = 0;
    std::thread::id runningThread;
    TimerId cancelTimer = 0;
    std::vector<CancellationRegistration> parentLinks;

    ~CancellationState()
    {
        // Destroying a handle does not unregister it, so without this the parents would keep dead
        // callbacks.
        for (auto& link : parentLinks) link.Dispose();
        if (cancelTimer != 0) FrameTimers::Cancel(cancelTimer);
    }

    void Cancel()
    {
        {
            std::lock_guard lock(mutex);
            // Register tests the flag under this same mutex, so a callback is either in the map
            // before the drain starts or run by Register itself.
            if (canceled.exchange(true)) return;
        }
        // One callback at a time, so a concurrent Dispose either removes a callback before it
        // starts or waits for it to finish.
        for (;;) {
            std::function<void()> callback;
            {
                std::lock_guard lock(mutex);
                if (callbacks.empty()) break;
                auto first = callbacks.begin();
                runningId = first->first;
                runningThread = std::this_thread::get_id();
                callback = std::move(first->second);
                callbacks.erase(first);
            }
            try {
                callback();
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
            // Captures are destroyed before runningId is cleared, so a waiting Dispose returns
            // only after they are gone.
            callback = nullptr;
            {
                std::lock_guard lock(mutex);
                runningId = 0;
            }
            callbackFinished.notify_all();
        }
    }
};

} // namespace Internal

void CancellationRegistration::Dispose()
{
    auto state = state_.lock();
    state_.reset();
    // A moved-from handle still has its id but an empty weak pointer, so it stops here.
    if (!state || id_ == 0) return;
    std::function<void()> removed;  // destroyed after unlocking: it may own tokens of this state
    {
        std::unique_lock lock(state->mutex);
        if (auto it = state->callbacks.find(id_); it != state->callbacks.end()) {
            removed = std::move(it->second);
            state->callbacks.erase(it);
        } else if (state->runningId == id_ && state->runningThread != std::this_thread::get_id()) {
            // Skipped on the canceling thread, where a callback disposing itself would wait
            // forever. Ids are not reused, so the wait for id 1 also ends if id 2 is already
            // running when this thread wakes.
            state->callbackFinished.wait(lock, [&] { return state->runningId != id_; });
        }
    }
    id_ = 0;
}

bool CancellationToken::IsCancellationRequested() const { return state_ && state_->canceled.load(); }

void CancellationToken::ThrowIfCancellationRequested() const
{
    if (IsCancellationRequested()) throw OperationCanceledException();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const
{
    if (!state_ || !callback) return {};
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->canceled.load()) {
            const auto id = state_->nextId++;
            state_->callbacks.emplace(id, std::move(callback));
            return CancellationRegistration(state_, id);
        }
    }
    try {
        // Runs unlocked, and the empty handle returned below makes a later Dispose do nothing.
        callback();
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
    return {};
}

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<Internal::CancellationState>()) {}

void CancellationTokenSource::Cancel()
{
    // A callback may destroy this source (say, by finishing the task that owned it).
    auto keepAlive = state_;
    keepAlive->Cancel();
}

bool CancellationTokenSource::IsCancellationRequested() const { return state_->canceled.load(); }

void CancellationTokenSource::CancelAfter(double seconds, bool unscaled)
{
    if (state_->canceled.load()) return;
    std::weak_ptr<Internal::CancellationState> weak = state_;
    const TimerId timer = FrameTimers::After(seconds, unscaled, [weak] {
        if (auto state = weak.lock()) state->Cancel();
    });
    TimerId previous;
    {
        std::lock_guard lock(state_->mutex);
        // Swapped under the lock, so of two concurrent calls each cancels the timer it replaced
        // and one countdown remains.
        previous = state_->cancelTimer;
        state_->cancelTimer = timer;
    }
    if (previous != 0) FrameTimers::Cancel(previous);
}

CancellationTokenSource CancellationTokenSource::CreateLinkedTokenSource(const std::vector<CancellationToken>& tokens)
{
    CancellationTokenSource linked;
    std::weak_ptr<Internal::CancellationState> weak = linked.state_;
    for (const auto& token : tokens) {
        auto link = token.Register([weak] {
            if (auto state = weak.lock()) state->Cancel();
        });
        // Locked only after Register returns: for an already canceled token it runs the lambda
        // inline, which takes this same non-recursive mutex.
        std::lock_guard lock(linked.state_->mutex);
        linked.state_->parentLinks.push_back(std::move(link));
    }
    return linked;
}

} // namespace Engine
