// A screen's show, hide and idle animations: three lists of dynamic elements, each entry
// with its own delay and loop count, an optional fade of a canvas group, and the two
// announcements the host screen waits for.
//
// PlayShowTransition plays the show list, the fade-in and the idle list, and raises
// OnUiItemShown once the longest finite show entry (or the fade) is over, counted in real
// time. PlayHideTransition plays the hide list and the fade-out, stops the show and idle
// lists, and raises OnUiItemHidden the same way. With the fade on, each transition raises
// its event twice: when the fade completes, and when the overall wait has passed. An
// element in the show list and in the hide list does not play its hide: stopping the show
// list kills the sequence the hide has just started.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/ui/Canvas.h"
#include "meta/kit/DynamicElement.h"

#include <cstdint>
#include <vector>

namespace Modules::Quillon {

struct DynamicElementDelay {
    Engine::Handle<DynamicElement> animationTween;
    float delay = 0.0f;     // seconds
    std::int32_t loops = 0;  // the tween library's loop count, -1 endless
    BRIM_FIELDS(animationTween, delay, loops)
};

class DynamicElementsSequence : public Engine::MonoBehaviour {
public:
    Engine::Signal<> OnUiItemShown;
    Engine::Signal<> OnUiItemHidden;

    bool canPlayShowDynamic = true;
    float showDelay = 0.0f;
    std::vector<DynamicElementDelay> showDynamicElementDelays;
    bool canPlayHideDynamic = true;
    float hideDelay = 0.0f;
    std::vector<DynamicElementDelay> hideDynamicElementDelays;
    // The idle list plays with the show.
    bool canPlayIdleDynamic = true;
    float idleDelay = 0.0f;
    std::vector<DynamicElementDelay> idleDynamicElementDelays;
    bool canUseFade = false;
    float fadeTime = 0.0f;
    float hideFadeDelay = 0.0f;
    // Optional.
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    BRIM_FIELDS(canPlayShowDynamic, showDelay, showDynamicElementDelays, canPlayHideDynamic, hideDelay,
                hideDynamicElementDelays, canPlayIdleDynamic, idleDelay, idleDynamicElementDelays, canUseFade, fadeTime,
                hideFadeDelay, canvasGroup)

    // Initializes the elements of the show, hide and idle lists, in that order.
    void Awake() override;

    virtual void PlayShowTransition();
    virtual void PlayHideTransition();
    virtual void OnShown();
    virtual void OnHidden();
    virtual void ShowFadeTransition();
    virtual void HideFadeTransition();
    // The longest delay + sequenceDelay + element duration × loops over the entries that
    // loop a finite number of times (1 or more); 0 when there is none.
    virtual float CalculateSequenceDelay(const std::vector<DynamicElementDelay>& list, float sequenceDelay) const;

protected:
    // Each element from its start value to its target, with the entry's loops and delay.
    void RunSequence(const std::vector<DynamicElementDelay>& list, float sequenceDelay);
    // `call` on this sequence after `seconds` of real time, dropped once it is destroyed.
    void After(float seconds, void (DynamicElementsSequence::*call)());
};

} // namespace Modules::Quillon
