/*
 * Runs submitted work on worker threads fed from one queue. Run appends under mutex_ and wakes a
 * worker; WorkerLoop takes the front item under the same lock and calls it with the lock released,
 * so work may itself call Run. Shutdown sets stopping_, wakes the workers and joins them once the
 * queue is drained.
 */
#include "engine/threading/ThreadPool.h"

#include "engine/log/Debug.h"

#include <algorithm>

namespace Engine {

ThreadPool::ThreadPool(int workerCount)
{
    if (workerCount <= 0) workerCount = DefaultWorkerCount();
    workers_.reserve(static_cast<size_t>(workerCount));
    // Started in the body because a worker reads stopping_, which is declared after workers_ and
    // so is initialised after it.
    for (int i = 0; i < workerCount; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() { Shutdown(); }

void ThreadPool::Run(std::function<void()> work)
{
    if (!work) return;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(std::move(work));
            wake_.notify_one();
            return;
        }
    }
    Debug::LogWarning("ThreadPool: work submitted after shutdown was dropped");
}

void ThreadPool::Shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && workers_.empty()) return;
        // Set under the lock so that a worker between testing its wait condition and going to
        // sleep cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
    workers_.clear();
}

std::size_t ThreadPool::PendingCount() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

int ThreadPool::DefaultWorkerCount()
{
    // May be 0 when the count is unknown; the result is then max(1, -1) = 1.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, cores - 1);
}

ThreadPool& ThreadPool::Shared()
{
    static ThreadPool pool;
    return pool;
}

void ThreadPool::WorkerLoop()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping and drained
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            work();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

} // namespace Engine
