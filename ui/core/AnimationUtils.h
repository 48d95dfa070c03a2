// Counting-up numbers, interval callbacks and small positioning helpers of the effects.
// The sequences run on game time.
#pragma once

#include "engine/core/TimeSpan.h"
#include "engine/math/Vector3.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/tween/Sequence.h"

#include <functional>
#include <memory>

namespace Engine {
class Text;
}

namespace Pellik::Utils {

class AnimationUtils {
public:
    using Callback = std::function<void()>;

    // Unit steps shown at most; larger amounts then jump to the end value.
    static constexpr int MaxAmountAnimationCount = 10;

    // Counts the label from initValue towards initValue + amount: step i (of
    // min(|amount|, 10)) writes initValue + i (- i for a negative amount) at i x 0.1 s, each
    // step showing for 0.1 s; when the sequence ends it writes initValue + amount and calls
    // `complete`. Amount 0 makes no step and writes the initial value at once.
    static Engine::SequencePtr SetUiTextAnimation(Engine::Text* text, int initValue, int amount, Callback complete = {});
    // The same on an integer property, one step every 0.15 s.
    static Engine::SequencePtr SetPropertyAnimation(const std::shared_ptr<Engine::ReactiveProperty<int>>& property,
                                                    int initValue, int amount, Callback complete = {});
    // Appends a callback writing initialAmount + i; returns the sequence.
    static Engine::SequencePtr AddUiTextAnimationAmount(const Engine::SequencePtr& sequence, int i, int initialAmount,
                                                        Engine::Text* text);
    static Engine::SequencePtr AddAnimationAmount(const Engine::SequencePtr& sequence, int i, int initialAmount,
                                                  const std::shared_ptr<Engine::ReactiveProperty<int>>& property);
    // `callback` at 0, interval, ..., (count - 1) x interval, then `complete` when the
    // sequence ends (after count x interval). A count of 0 or less runs nothing, not even
    // `complete`, and gives no sequence.
    static Engine::SequencePtr IntervalCallBack(int count, float interval, Callback callback, Callback complete = {});
    // A point around `start` in the x-y plane: a random angle plus i x 1.618 radians, at
    // radius x (1 - 0.6180469 x i).
    static Engine::Vector3 GetInitialGoldenRatioPosition(const Engine::Vector3& start, int i, float radius);
    // One step of a countdown display from leftTime towards endTime: a day, then an hour,
    // then a minute off while that part is above endTime's (each test on the value already
    // reduced); then 5 s off while the second and minute parts are both at least 1, else
    // 1 s off while the second part is above endTime's.
    static Engine::TimeSpan UpdateAnimatedLeftTime(Engine::TimeSpan leftTime, const Engine::TimeSpan& endTime);
};

} // namespace Pellik::Utils
