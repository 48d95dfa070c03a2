#include "engine/threading/MainThread.h"

#include "engine/log/Debug.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Engine {
namespace {

struct MainThreadState {
    std::atomic<std::thread::id> id{std::thread::id()};
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    // The previous batch's storage, reused so a steady frame loop does not allocate.
    // Touched by the main thread only.
    std::vector<std::function<void()>> spare;
};

MainThreadState& State()
{
    // Never destroyed: pool workers may still post while static destructors run at exit.
    static MainThreadState* state = new MainThreadState();
    return *state;
}

} // namespace

void MainThread::Initialize() { State().id.store(std::this_thread::get_id()); }

bool MainThread::IsInitialized() { return State().id.load() != std::thread::id(); }

bool MainThread::IsMainThread()
{
    const auto id = State().id.load(std::memory_order_relaxed);
    return id != std::thread::id() && id == std::this_thread::get_id();
}

std::thread::id MainThread::Id() { return State().id.load(); }

void MainThread::Post(std::function<void()> call)
{
    if (!call) return;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.queue.push_back(std::move(call));
}

std::size_t MainThread::Pump()
{
    auto& state = State();
    if (!IsInitialized()) Initialize();
    if (!IsMainThread()) {
        Debug::LogError("MainThread::Pump called off the main thread; nothing was run");
        return 0;
    }
    std::vector<std::function<void()>> batch = std::move(state.spare);
    {
        std::lock_guard lock(state.mutex);
        batch.swap(state.queue);
    }
    for (auto& call : batch) {
        try {
            call();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
        // Release what the call captured now, in order, rather than all at the end.
        call = nullptr;
    }
    const std::size_t ran = batch.size();
    batch.clear();
    state.spare = std::move(batch);
    return ran;
}

std::size_t MainThread::PendingCount()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.queue.size();
}

void MainThread::Clear()
{
    auto& state = State();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(state.mutex);
        dropped.swap(state.queue);
    }
    // Destroyed outside the lock: a captured object's destructor may post.
}

} // namespace Engine
