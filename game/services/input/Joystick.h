// The movement joystick of the in-game screen. It is no pointer receiver of its own: it
// listens to the game field's input events (InputManager) and turns a press and drag
// anywhere on the touch area into a steering direction for the squad, published as
// InputEvents::ChangeDirectionJoystick.
//
// A press moves the ring (background) under the finger; dragging moves the knob
// (handle) up to handleRange ring radii; the direction is the deflection in ring radii
// (dead zone cut to zero, clamped to length 1) scaled by the game timings' speed curve
// at its length. A release puts both back and publishes a zero direction.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <memory>

namespace Engine {
class PointerEventData;
}

namespace Brimrock::Services {

namespace Events {
class IEventsService;
}

class Joystick : public Engine::MonoBehaviour {
public:
    float handleRange = 1.0f; // how far the knob moves, in ring radii
    float deadZone = 0.0f;    // deflections up to this length count as none
    Engine::Handle<Engine::RectTransform> background;
    Engine::Handle<Engine::RectTransform> handle;

    BRIM_FIELDS(handleRange, deadZone, background, handle)

    // The current deflection (before the speed curve); zero at rest.
    const Engine::Vector2& Direction() const { return input; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void OnPointerDown(Engine::PointerEventData* eventData);
    virtual void OnDrag(Engine::PointerEventData* eventData);
    virtual void OnPointerUp(Engine::PointerEventData* eventData);

    // A screen position as an anchored position of the ring inside the joystick's own
    // rectangle; zero when the point does not convert.
    Engine::Vector2 ScreenPointToAnchoredPosition(const Engine::Vector2& screenPosition) const;

    std::shared_ptr<Events::IEventsService> eventsService;
    Engine::Handle<Engine::RectTransform> baseRect;
    Engine::Handle<Engine::Canvas> canvas;
    Engine::Handle<Engine::Camera> canvasCamera;
    Engine::Vector2 backgroundStartAnchoredPosition;
    Engine::Vector2 input;
};

} // namespace Brimrock::Services
