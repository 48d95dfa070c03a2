/*
 * Coroutine waits built on the engine's delay, and the check for a main thread that the posting
 * templates in the header run before they queue a call.
 */
#include "platform/http/TaskExtensions.h"

#include "engine/core/Application.h"
#include "engine/log/Debug.h"
#include "engine/types/Exceptions.h"

namespace Http {

Engine::Task<void> TaskExtensions::WaitForInternetReachableAsync(Engine::CancellationToken cancellationToken)
{
    while (Engine::Application::InternetReachability() == Engine::NetworkReachability::NotReachable)
        co_await Engine::Delay(ReachabilityCheckInterval, cancellationToken, true);
}

Engine::Task<void> TaskExtensions::DelayWithoutException(int milliseconds, Engine::CancellationToken cancellationToken)
{
    try {
        // Dividing by 1000.0 keeps the fractions of a second: 250 becomes 0.25, where an integer
        // division would give 0.
        co_await Engine::Delay(milliseconds / 1000.0, cancellationToken, true);
    } catch (const Engine::OperationCanceledException&) {
    }
}

void TaskExtensions::RequireSynchronizationContext()
{
    if (Engine::MainThread::IsInitialized()) return;
    static const std::string message = "Current SynchronizationContext is null.";
    Engine::Debug::LogError(message);
    throw Engine::InvalidOperationException(message);
}

} // namespace Http
