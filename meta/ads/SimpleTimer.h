// A countdown stepped by its owner: it runs down to 0 and then calls its callback once.
#pragma once

#include <functional>
#include <utility>

namespace Modules::Advertising {

class SimpleTimer {
public:
    using Callback = std::function<void()>;

    SimpleTimer(float duration, Callback callback) { ResetTimer(duration, std::move(callback)); }

    // Seconds left; 0 once run out.
    float RemainingTime() const { return remainingTime; }
    void SetRemainingTime(float value) { remainingTime = value; }

    // A duration of exactly 0 with a callback calls it at once.
    void ResetTimer(float duration, Callback callback);
    // Nothing once run out; a step that reaches or passes 0 stops at 0 and calls back.
    void CustomUpdate(float delta);

    // May be absent.
    Callback completeCallback;

private:
    float remainingTime = 0.0f;
};

} // namespace Modules::Advertising
