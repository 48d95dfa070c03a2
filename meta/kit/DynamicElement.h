// A data-driven UI animation: an editor-set list of tween settings played as one sequence,
// each setting between its target's authored value and the value it names (see
// AnimationTweens.h). The adapters are made once, by Initialize, and keep the values they
// captured then for the element's life.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/tween/Sequence.h"
#include "meta/kit/AnimationTweens.h"

#include <memory>
#include <vector>

namespace Modules::Quillon {

class DynamicElement : public Engine::MonoBehaviour, public IAnimationTween {
public:
    // Raised when a sequence started by Animate completes.
    Engine::Signal<DynamicElement*> OnSequenceComplete;

    std::vector<TweenSettings> animationsSettings;
    BRIM_FIELDS(animationsSettings)

    const std::vector<TweenSettings>& AnimationsSettings() const { return animationsSettings; }

    // Makes one adapter per setting, in order, when none were made yet; each captures its
    // target's value now. A setting with a missing or unfit target, or an ease number the
    // tween library lacks, gets a warning naming this element (the first is skipped, the
    // second plays with the default ease).
    void Initialize();
    bool IsInitialized() const { return initialized_; }

    // The sum of delay + duration over the settings.
    float FullDuration() const;

    // Completes the running tweens of the settings' targets, then plays every adapter in one
    // new sequence (a setting with Append after what is already in it, else together with
    // the one before) targeted at this element; returns that sequence.
    Engine::TweenPtr Animate(AnimationTargetValueType type) override;
    // Completes this element's sequence, then writes every adapter's chosen value at once.
    void ForceSetTargetValue(AnimationTargetValueType type) override;
    // ForceSetTargetValue(Start), then Animate(Target).
    Engine::TweenPtr StartAnimationFromStartValue();
    // Kills the last sequence without completing it.
    void Stop();

    const Engine::SequencePtr& TweensSequence() const { return tweensSequence; }

    void OnDisable() override;

private:
    void CompleteTargetTweens();

    std::vector<std::unique_ptr<AnimationTween>> animationTweens;
    Engine::SequencePtr tweensSequence;
    bool initialized_ = false;
};

} // namespace Modules::Quillon
