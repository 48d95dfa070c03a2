/*
 * Counts a duration down by the deltas its owner passes in and calls back at zero.
 */
#include "meta/ads/SimpleTimer.h"

namespace Modules::Advertising {

void SimpleTimer::ResetTimer(float duration, Callback callback)
{
    remainingTime = duration;
    completeCallback = std::move(callback);
    if (duration == 0.0f && completeCallback) completeCallback();
}

void SimpleTimer::CustomUpdate(float delta)
{
    if (remainingTime <= 0.0f) return;
    remainingTime -= delta;
    if (remainingTime > 0.0f) return;
    // Zeroed before the callback, so a new time set by the callback is kept.
    remainingTime = 0.0f;
    if (completeCallback) completeCallback();
}

} // namespace Modules::Advertising
