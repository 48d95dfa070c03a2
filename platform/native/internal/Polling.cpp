/*
 * Polls a condition from a coroutine, pausing between looks under one timeout that spans the whole
 * wait.
 */
#include "platform/native/internal/Polling.h"

#include <algorithm>

namespace ZunKit::Internal {

Engine::Task<bool> PollUntil(std::function<bool()> done, int delayMilliseconds, double timeoutSeconds)
{
    Engine::CancellationTokenSource timeout;
    timeout.CancelAfter(timeoutSeconds);
    const double pause = std::max(0, delayMilliseconds) / 1000.0;
    while (!done()) {
        try {
            if (pause > 0.0) co_await Engine::Delay(pause, timeout.Token(), true);
            else co_await Engine::NextFrame(timeout.Token());
        } catch (const Engine::OperationCanceledException&) {
            // One last look, so a condition that came true during the interrupted pause still
            // counts as success.
            co_return done();
        }
    }
    co_return true;
}

} // namespace ZunKit::Internal
