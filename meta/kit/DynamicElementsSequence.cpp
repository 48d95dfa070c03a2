/*
 * Runs a screen's show, hide and idle lists and announces when a transition is over. Both
 * transitions follow one path: CalculateSequenceDelay works out how long the list takes,
 * RunSequence starts it, the fade may lengthen the wait, and After schedules the announcement.
 * Awake has to come first, since it makes the elements' adapters. The announcement rests on the
 * computed time, not on the elements' own completion signals.
 */
#include "meta/kit/DynamicElementsSequence.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTweens.h"

#include <algorithm>

namespace Modules::Quillon {

using namespace Engine;

namespace {

void InitializeAll(const std::vector<DynamicElementDelay>& list)
{
    // Entries without a live element are skipped, and an element found in several lists is set up
    // once, because its Initialize ignores repeat calls.
    for (const auto& entry : list)
        if (DynamicElement* element = entry.animationTween.Get()) element->Initialize();
}

void StopAll(const std::vector<DynamicElementDelay>& list)
{
    for (const auto& entry : list)
        if (DynamicElement* element = entry.animationTween.Get()) element->Stop();
}

} // namespace

void DynamicElementsSequence::Awake()
{
    InitializeAll(showDynamicElementDelays);
    InitializeAll(hideDynamicElementDelays);
    InitializeAll(idleDynamicElementDelays);
}

void DynamicElementsSequence::RunSequence(const std::vector<DynamicElementDelay>& list, float sequenceDelay)
{
    for (const auto& entry : list) {
        DynamicElement* element = entry.animationTween.Get();
        if (!element) continue;
        // The start value is written at once, so the element already rests there while the delay
        // set below runs out.
        element->ForceSetTargetValue(AnimationTargetValueType::Start);
        TweenPtr tween = element->Animate(AnimationTargetValueType::Target);
        if (!tween) continue;
        tween->SetLoops(entry.loops, LoopType::Restart);
        tween->SetDelay(entry.delay + sequenceDelay);
    }
}

float DynamicElementsSequence::CalculateSequenceDelay(const std::vector<DynamicElementDelay>& list, float sequenceDelay) const
{
    float longest = 0.0f;
    for (const auto& entry : list) {
        const DynamicElement* element = entry.animationTween.Get();
        // Endless entries (-1) have no end to wait for, so they play without holding back the
        // announcement.
        if (!element || entry.loops < 1) continue;
        // With delay 0.2, sequenceDelay 0.1, a duration of 0.5 and 2 loops, the entry ends at 0.2
        // + 0.1 + 1.0 = 1.3 seconds.
        longest = std::max(longest, entry.delay + sequenceDelay + element->FullDuration() * static_cast<float>(entry.loops));
    }
    return longest;
}

void DynamicElementsSequence::After(float seconds, void (DynamicElementsSequence::*call)())
{
    Handle<DynamicElementsSequence> self(this);
    Tweens::DelayedCall(seconds, [self, call] {
        // Calling through the member pointer still dispatches virtually, so a subclass's override
        // of OnShown, OnHidden or HideFadeTransition is the one that runs.
        if (DynamicElementsSequence* live = self.Get()) (live->*call)();
    }, true)->SetLink(GetGameObject());
}

void DynamicElementsSequence::PlayShowTransition()
{
    float wait = 0.0f;
    if (canPlayShowDynamic) {
        // The clamp matters for overrides of the virtual calculation; this class's own never
        // returns less than 0.
        wait = std::max(CalculateSequenceDelay(showDynamicElementDelays, showDelay), 0.0f);
        RunSequence(showDynamicElementDelays, showDelay);
    }
    if (canUseFade) {
        ShowFadeTransition();
        wait = std::max(wait, fadeTime);
    }
    // Idle time is left out of the wait, so long idle loops do not delay OnShown.
    if (canPlayIdleDynamic) RunSequence(idleDynamicElementDelays, idleDelay);
    After(wait, &DynamicElementsSequence::OnShown);
}

void DynamicElementsSequence::PlayHideTransition()
{
    float wait = 0.0f;
    if (canPlayHideDynamic) {
        wait = std::max(CalculateSequenceDelay(hideDynamicElementDelays, hideDelay), 0.0f);
        RunSequence(hideDynamicElementDelays, hideDelay);
    }
    if (canUseFade) {
        After(hideFadeDelay, &DynamicElementsSequence::HideFadeTransition);
        // The fade-out starts late, so its delay counts too: fadeTime 0.3 and hideFadeDelay 0.2
        // keep the wait at 0.5 or more.
        wait = std::max(wait, fadeTime + hideFadeDelay);
    }
    StopAll(showDynamicElementDelays);
    StopAll(idleDynamicElementDelays);
    After(wait, &DynamicElementsSequence::OnHidden);
}

void DynamicElementsSequence::ShowFadeTransition()
{
    CanvasGroup* group = canvasGroup.Get();
    // Without a group nothing fades, and the announcement comes from the transition's own timed
    // call alone.
    if (!group) return;
    Handle<DynamicElementsSequence> self(this);
    UiTweens::Fade(group, 1.0f, fadeTime)->OnComplete([self] {
        if (DynamicElementsSequence* live = self.Get()) live->OnShown();
    });
}

void DynamicElementsSequence::HideFadeTransition()
{
    CanvasGroup* group = canvasGroup.Get();
    if (!group) return;
    Handle<DynamicElementsSequence> self(this);
    UiTweens::Fade(group, 0.0f, fadeTime)->OnComplete([self] {
        if (DynamicElementsSequence* live = self.Get()) live->OnHidden();
    });
}

void DynamicElementsSequence::OnShown() { OnUiItemShown.Emit(); }

void DynamicElementsSequence::OnHidden() { OnUiItemHidden.Emit(); }

BRIM_COMPONENT(DynamicElementsSequence, "Modules.Quillon")

} // namespace Modules::Quillon
