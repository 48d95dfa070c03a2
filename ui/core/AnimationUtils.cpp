/*
 * Builds tween sequences that count a number in a label or an integer property, along with helpers
 * for repeated callbacks, scattered positions and a countdown display. The two counting entry
 * points pass their own step time and writer to one shared builder, CountSequence. Sequences are
 * only put together here; the writes happen later, as the tween engine plays them. Each writer
 * looks its target up again at every write and does nothing once the target is gone, so a sequence
 * may outlive what it animates.
 */
#include "ui/core/AnimationUtils.h"

#include "engine/core/Handle.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace Pellik::Utils {

namespace {

// Steps of a count at `stepTime` apart, each written by `write`; the end value and
// `complete` when the sequence ends.
Engine::SequencePtr CountSequence(int initValue, int amount, float stepTime, const std::function<void(int)>& write,
                                  AnimationUtils::Callback complete)
{
    auto sequence = Engine::Tweens::Sequence();
    // For example, 100 with amount -25 gives ten steps writing 100 down to 91, and the end
    // callback then writes 75.
    const int steps = std::min(std::abs(amount), AnimationUtils::MaxAmountAnimationCount);
    const int direction = amount < 0 ? -1 : 1;
    for (int i = 0; i < steps; ++i) {
        sequence->AppendCallback([write, value = initValue + direction * i] { write(value); });
        sequence->AppendInterval(stepTime);
    }
    // The steps stop one short of the end, so this write is needed for small amounts too: 5 with
    // amount 3 steps through 5, 6, 7 and gets its 8 here. It comes before `complete`, which
    // therefore finds the final value in place.
    sequence->OnComplete([write, end = initValue + amount, complete = std::move(complete)] {
        write(end);
        if (complete) complete();
    });
    return sequence;
}

std::function<void(int)> TextWriter(Engine::Text* text)
{
    return [label = Engine::Handle<Engine::Text>(text)](int value) {
        if (Engine::Text* live = label.Get()) live->text = std::to_string(value);
    };
}

std::function<void(int)> PropertyWriter(const std::shared_ptr<Engine::ReactiveProperty<int>>& property)
{
    // A weak pointer, so that a running sequence does not keep the property alive.
    return [weak = std::weak_ptr<Engine::ReactiveProperty<int>>(property)](int value) {
        if (auto live = weak.lock()) live->SetValue(value);
    };
}

} // namespace

Engine::SequencePtr AnimationUtils::SetUiTextAnimation(Engine::Text* text, int initValue, int amount, Callback complete)
{
    return CountSequence(initValue, amount, 0.1f, TextWriter(text), std::move(complete));
}

Engine::SequencePtr AnimationUtils::SetPropertyAnimation(const std::shared_ptr<Engine::ReactiveProperty<int>>& property,
                                                         int initValue, int amount, Callback complete)
{
    return CountSequence(initValue, amount, 0.15f, PropertyWriter(property), std::move(complete));
}

Engine::SequencePtr AnimationUtils::AddUiTextAnimationAmount(const Engine::SequencePtr& sequence, int i,
                                                             int initialAmount, Engine::Text* text)
{
    sequence->AppendCallback([write = TextWriter(text), value = initialAmount + i] { write(value); });
    return sequence;
}

Engine::SequencePtr AnimationUtils::AddAnimationAmount(const Engine::SequencePtr& sequence, int i, int initialAmount,
                                                       const std::shared_ptr<Engine::ReactiveProperty<int>>& property)
{
    sequence->AppendCallback([write = PropertyWriter(property), value = initialAmount + i] { write(value); });
    return sequence;
}

Engine::SequencePtr AnimationUtils::IntervalCallBack(int count, float interval, Callback callback, Callback complete)
{
    if (count <= 0) return nullptr;
    auto sequence = Engine::Tweens::Sequence();
    for (int i = 0; i < count; ++i) {
        // Each step holds its own copy of `callback`, while `complete` is used once and can be
        // moved.
        sequence->AppendCallback([callback] {
            if (callback) callback();
        });
        sequence->AppendInterval(interval);
    }
    if (complete) sequence->OnComplete(std::move(complete));
    return sequence;
}

Engine::Vector3 AnimationUtils::GetInitialGoldenRatioPosition(const Engine::Vector3& start, int i, float radius)
{
    // The random part is drawn anew on each call, so points for successive `i` do not lie on one
    // spiral.
    const float angle =
        Engine::Random::Presentation().Range(0.0f, 2.0f * Engine::Mathf::PI) + static_cast<float>(i) * 1.618f;
    // The factor turns negative from i = 2, which puts the point on the opposite side: radius 100
    // gives 100, about 38.2, then about -23.6.
    const float distance = radius * (1.0f - 0.6180469f * static_cast<float>(i));
    return start + Engine::Vector3(distance * std::cos(angle), distance * std::sin(angle), 0.0f);
}

Engine::TimeSpan AnimationUtils::UpdateAnimatedLeftTime(Engine::TimeSpan leftTime, const Engine::TimeSpan& endTime)
{
    // Each unit ticks down only while it is still above the target, so the display runs
    // through the larger units first; seconds go in fives while whole minutes remain.
    if (leftTime.Days() > endTime.Days()) leftTime -= Engine::TimeSpan::FromDays(1);
    if (leftTime.Hours() > endTime.Hours()) leftTime -= Engine::TimeSpan::FromHours(1);
    if (leftTime.Minutes() > endTime.Minutes()) leftTime -= Engine::TimeSpan::FromMinutes(1);
    // Towards zero, 2:07 first loses a minute and then five seconds, giving 1:02; the next call
    // gives 0:01, since no whole minute is left after the minute step.
    if (leftTime.Seconds() >= 1 && leftTime.Minutes() >= 1)
        leftTime -= Engine::TimeSpan::FromSeconds(5);
    else if (leftTime.Seconds() > endTime.Seconds())
        leftTime -= Engine::TimeSpan::FromSeconds(1);
    return leftTime;
}

} // namespace Pellik::Utils
