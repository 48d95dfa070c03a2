/*
 * Plays an element's tween settings as one sequence. Initialize turns the settings into adapters,
 * which Animate and ForceSetTargetValue then walk, so until it has run they have nothing to play
 * or write. Animate keeps its sequence in tweensSequence for Stop, and also targets it at the
 * element so that it can be killed by target.
 */
#include "meta/kit/DynamicElement.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "framework/common/CustomDebug.h"

namespace Modules::Quillon {

using namespace Engine;
using Corvel::CustomDebug;

void DynamicElement::Initialize()
{
    // A second pass would capture the targets again, possibly in mid-animation, and lose the
    // authored values.
    if (initialized_) return;
    initialized_ = true;
    animationTweens.reserve(animationsSettings.size());
    const std::string owner = ToString();
    for (std::size_t i = 0; i < animationsSettings.size(); ++i) {
        const TweenSettings& settings = animationsSettings[i];
        if (!settings.HasKnownEase())
            CustomDebug::LogWarning("[DynamicElement] " + owner + ": tween " + std::to_string(i) + " has the ease " +
                                    std::to_string(static_cast<int>(settings.ease)) +
                                    ", which the tween library lacks; the default ease is used");
        // A setting that yields no adapter is left out, so positions here may differ from those in
        // animationsSettings; Animate therefore reads the join type from the adapter.
        if (auto adapter = MakeAnimationTween(settings, owner, static_cast<int>(i)))
            animationTweens.push_back(std::move(adapter));
    }
}

float DynamicElement::FullDuration() const
{
    // Joined settings add up as well: two joined tweens of 0.5 seconds count as 1.0.
    float sum = 0.0f;
    for (const TweenSettings& s : animationsSettings) sum += s.delay + s.duration;
    return sum;
}

void DynamicElement::CompleteTargetTweens()
{
    for (const auto& adapter : animationTweens) adapter->CompleteTargetTweens();
}

TweenPtr DynamicElement::Animate(AnimationTargetValueType type)
{
    CompleteTargetTweens();
    tweensSequence = Tweens::Sequence();
    tweensSequence->SetTarget(this);
    for (const auto& adapter : animationTweens) {
        TweenPtr tween = adapter->Animate(type);
        if (!tween || !tween->IsActive()) continue;
        if (adapter->Settings().joinType == JoinType::Append) tweensSequence->Append(tween);
        else tweensSequence->Join(tween);
    }
    // The callback holds a handle, not this, so a completion after the element's destruction does
    // nothing.
    Handle<DynamicElement> self(this);
    tweensSequence->OnComplete([self] {
        if (DynamicElement* live = self.Get()) live->OnSequenceComplete.Emit(live);
    });
    return tweensSequence;
}

void DynamicElement::ForceSetTargetValue(AnimationTargetValueType type)
{
    // Must precede the writes, or completing the old sequence would put its end values over them.
    Tweens::Kill(this, true);
    for (const auto& adapter : animationTweens) adapter->ForceSetTargetValue(type);
}

TweenPtr DynamicElement::StartAnimationFromStartValue()
{
    ForceSetTargetValue(AnimationTargetValueType::Start);
    return Animate(AnimationTargetValueType::Target);
}

void DynamicElement::Stop()
{
    if (tweensSequence) tweensSequence->Kill(false);
}

void DynamicElement::OnDisable() { CompleteTargetTweens(); }

BRIM_COMPONENT(DynamicElement, "Modules.Quillon")

} // namespace Modules::Quillon
