// The joystick the game uses: the movement joystick plus a quick-swipe gesture (a
// release soon after the press and far from it publishes InputEvents::SwipeJoystick),
// a drag-end signal on every release, and visibility tied to the in-run card choice:
// hidden from creation until a card is picked, hidden while a card choice is shown.
// While hidden its handlers are off the input events. The developer menu's joystick
// switch makes it see-through (its canvas group's alpha 0) or opaque.
#pragma once

#include "game/services/input/Joystick.h"

namespace Brimrock::Services {

class VariableJoystick : public Joystick {
public:
    float swipeMaxTime = 0.5f;       // seconds of unscaled time; a swipe is quicker
    float minSwipeDistance = 200.0f; // screen units; a swipe is longer

    BRIM_FIELDS_DERIVED(Joystick, swipeMaxTime, minSwipeDistance)

    void Awake() override;

protected:
    // Only the primary button steers.
    void OnPointerDown(Engine::PointerEventData* eventData) override;
    void OnPointerUp(Engine::PointerEventData* eventData) override;

private:
    Engine::Vector2 pointDownPosition;
    float pointDownTime = 0.0f;
};

} // namespace Brimrock::Services
