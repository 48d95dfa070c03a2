// The main thread and its call queue. The main thread owns the scene; other threads hand
// work back to it with Post, and the frame loop runs the queue once a frame with Pump.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace Engine {

class MainThread {
public:
    // Records the calling thread as the main thread. Called once by the runtime at start
    // (tests call it from their fixture; calling again moves the role to the caller).
    static void Initialize();
    static bool IsInitialized();
    // False on every thread until Initialize ran.
    static bool IsMainThread();
    static std::thread::id Id();

    // Queues a call for the main thread. Safe from any thread, including the main thread.
    static void Post(std::function<void()> call);

    // Runs, in posting order, every call posted before this Pump began; calls posted while
    // it runs wait for the next Pump. An exception thrown by a call is logged
    // (Debug::LogException) and the remaining calls still run. Main thread only: a Pump from
    // another thread logs an error and runs nothing; a Pump before Initialize makes the
    // caller the main thread. Returns the number of calls run.
    static std::size_t Pump();

    static std::size_t PendingCount();
    // Drops every queued call without running it (runtime restart, tests).
    static void Clear();
};

} // namespace Engine
