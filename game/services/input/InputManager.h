// The game field's touch input: turns the engine UI's pointer callbacks on the in-game
// screen's full-screen touch area into the input events of the game's event bus.
//
// A press always ends with exactly one PointerUp: when the engine loses a release (the
// primary button is no longer held while a press is active), or when input is switched
// off during a press, the manager synthesises the release itself (DragEnd, then
// PointerUp), so receivers such as the movement joystick never stay stuck in a drag.
// Releases, drags and drag ends reach the bus only while a press is active.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"

#include <memory>

namespace Brimrock::Services {

namespace Events {
class IEventsService;
}

class InputManager : public Engine::MonoBehaviour,
                     public Engine::IPointerDownHandler,
                     public Engine::IPointerUpHandler,
                     public Engine::IBeginDragHandler,
                     public Engine::IDragHandler,
                     public Engine::IEndDragHandler {
public:
    // The full-screen touch area; it takes touches only while enabled.
    Engine::Handle<Engine::Image> inputReceivingObject;

    BRIM_FIELDS(inputReceivingObject)

    // Switches the touch area on or off; switching off during a press ends the press.
    // Nothing happens once the touch area is gone.
    void ChangeInputState(bool canSend);
    bool IsPointerDown() const { return isPointerDown; }

    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;
    void OnBeginDrag(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;
    void OnEndDrag(Engine::PointerEventData& eventData) override;

    void Awake() override;
    void Update() override;

private:
    void SynthesiseRelease();

    std::shared_ptr<Events::IEventsService> eventsService;
    bool isPointerDown = false;
};

} // namespace Brimrock::Services
