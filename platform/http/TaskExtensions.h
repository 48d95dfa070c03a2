// Waits and main-thread hand-overs that the HTTP module and its users share. Every wait
// runs on the unscaled frame clock and resumes on the main thread.
#pragma once

#include "engine/threading/CancellationToken.h"
#include "engine/threading/MainThread.h"
#include "engine/threading/Task.h"

#include <functional>
#include <utility>

namespace Http {

class TaskExtensions {
public:
    // Seconds between two looks at the reachability reading.
    static constexpr double ReachabilityCheckInterval = 1.0;

    // Completes as soon as the engine's reachability reading says the internet can be
    // reached: looks at once, then every second. Cancelling the token ends the wait as
    // canceled.
    static Engine::Task<void> WaitForInternetReachableAsync(Engine::CancellationToken cancellationToken);

    // Completes after the delay, or as soon as the token is (or already was) cancelled;
    // never ends with an error.
    static Engine::Task<void> DelayWithoutException(int milliseconds, Engine::CancellationToken cancellationToken);

    // Queues a call of the action for the main thread and returns at once; a null action
    // does nothing. Without a main thread (nothing initialised it) the error "Current
    // SynchronizationContext is null." is logged and thrown as an InvalidOperationException.
    template <class A>
    static void PostToOnEngineThread(std::function<void(A)> action, A argument)
    {
        if (!action) return;
        RequireSynchronizationContext();
        Engine::MainThread::Post([action = std::move(action), argument = std::move(argument)]() mutable { action(argument); });
    }
    template <class A, class B>
    static void PostToOnEngineThread(std::function<void(A, B)> action, A first, B second)
    {
        if (!action) return;
        RequireSynchronizationContext();
        Engine::MainThread::Post([action = std::move(action), first = std::move(first), second = std::move(second)]() mutable {
            action(first, second);
        });
    }

private:
    static void RequireSynchronizationContext();
};

} // namespace Http
