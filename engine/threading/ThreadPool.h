// A fixed set of worker threads running queued work in submission order (first come, first
// started). Work never touches the scene; results come back through MainThread::Post.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

class ThreadPool {
public:
    // workerCount <= 0 takes DefaultWorkerCount().
    explicit ThreadPool(int workerCount = 0);
    // Same as Shutdown().
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues the work. An exception escaping it is logged (Debug::LogException) and the
    // worker carries on. Work handed in after Shutdown began is dropped with a warning.
    void Run(std::function<void()> work);

    // Stops taking work, lets the workers finish everything already queued (pending work
    // still runs, it is not dropped), then joins them. Idempotent; must not be called from
    // one of this pool's own workers.
    void Shutdown();

    int WorkerCount() const { return static_cast<int>(workers_.size()); }
    // Queued work not yet started.
    std::size_t PendingCount() const;

    // hardware_concurrency() - 1 (one core stays with the main thread), at least 1.
    static int DefaultWorkerCount();
    // The process-wide pool; created on first use, shut down at process exit.
    static ThreadPool& Shared();

private:
    void WorkerLoop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

} // namespace Engine
