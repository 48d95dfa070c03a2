/*
 * Adds up frame time while no pointer is pressed, and returns the count to zero on a press.
 */
#include "meta/ads/InactivityTimer.h"

#include "engine/content/Serialization.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace Modules::Advertising {

namespace {

bool IsPrimaryPointerPressed()
{
    for (int i = 0; i < Engine::Input::TouchCount(); ++i) {
        const Engine::TouchPhase phase = Engine::Input::GetTouch(i).phase;
        // A touch in its Ended or Canceled phase is still listed but no longer counts as pressed.
        if (phase != Engine::TouchPhase::Ended && phase != Engine::TouchPhase::Canceled) return true;
    }
    return Engine::Input::GetMouseButton(0);
}

} // namespace

void InactivityTimer::Update()
{
    if (IsPrimaryPointerPressed()) {
        inactivityTime_ = 0.0f;
        return;
    }
    // Checked after the press, so a press resets the count even while the condition holds it.
    if (updateTimerCondition_ && !updateTimerCondition_()) return;
    inactivityTime_ += Engine::Time::DeltaTime();
    onUpdateInactivityTimer_.Emit();
}

} // namespace Modules::Advertising

BRIM_COMPONENT(Modules::Advertising::InactivityTimer, "Modules.Advertising")
