// The kill combo: the count and its bonus damage pop in at each kill, scaled by the
// count, and fade out over the combo's remaining time; an elapsed combo hides at once.
// Every hero's counter reports each kill; the widget shows the last report.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class UiComboPresenter : public Engine::MonoBehaviour {
public:
    static constexpr float PopTime = 0.08f;     // seconds
    static constexpr float PopStartDrop = 0.25f; // the pop starts this far below its scale
    static constexpr float FadeShrink = 0.4f;   // the fade ends this far below it

    std::string counterMessageFormat; // "{}" marks the number; empty: the bare number
    Engine::Handle<Engine::Text> counterText;
    std::string damageMessageFormat;
    Engine::Handle<Engine::Text> addedDamageText;
    Engine::Handle<Engine::CanvasGroup> group;
    Engine::Vector2 textScaleBorders{1.0f, 1.0f}; // scale for the smallest and the largest count
    Engine::Vector2 valuesBorders{0.0f, 1.0f};    // count that maps to those scales

    BRIM_FIELDS(counterMessageFormat, counterText, damageMessageFormat, addedDamageText, group, textScaleBorders,
                valuesBorders)

    // The scale the pop reaches for `comboCount`.
    float TargetScale(int comboCount) const;

    void OnComboUpdated(int comboCount, float timer, int damage);
    void OnComboElapsed(int comboCount);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsPlaying() const { return counterSequence && counterSequence->IsActive(); }

private:
    void KillSequence();
    void SetAlpha(float alpha);

    std::shared_ptr<Services::Events::IEventsService> eventsService;
    Engine::SequencePtr counterSequence;
    bool listening = false;
};

} // namespace Brimrock::Ui
