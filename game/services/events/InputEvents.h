// The input family of the game event bus: the game field's pointer events and the
// movement joystick. Delivery follows EventKinds.h; each event has one publishing method.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/rx/Unit.h"
#include "game/services/events/EventKinds.h"

namespace Engine {
class PointerEventData;
}

namespace Brimrock::Services::Events {

class InputEvents {
public:
    // Pointer data may be missing (a tutorial step releases without any).
    using PointerListeners = Listeners<Engine::PointerEventData*>;

    InputEvents() = default;
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    // --- stream ---
    const Engine::ObservablePtr<Engine::Unit>& DoubleClicked() const { return doubleClicked_.Observable(); }

    // --- listener lists, in declaration order ---
    PointerListeners& OnPointerUp() { return pointerUp_; }
    PointerListeners& OnPointerDown() { return pointerDown_; }
    PointerListeners& OnDragBegin() { return dragBegin_; }
    PointerListeners& OnDrag() { return drag_; }
    PointerListeners& OnDragEnd() { return dragEnd_; }
    // Directions are joystick deflections (length up to 1); zero on release.
    Listeners<Engine::Vector2>& OnSwipeJoystick() { return swipeJoystick_; }
    Listeners<Engine::Vector2>& OnChangeDirectionJoystick() { return changeDirectionJoystick_; }
    Listeners<>& OnDragEndJoystick() { return dragEndJoystick_; }

    // --- publishing methods ---
    void ClickDouble() const { doubleClicked_.Publish(Engine::Unit::Default); }
    void PointerUp(Engine::PointerEventData* data) const { pointerUp_.Invoke(data); }
    void PointerDown(Engine::PointerEventData* data) const { pointerDown_.Invoke(data); }
    void DragBegin(Engine::PointerEventData* data) const { dragBegin_.Invoke(data); }
    void Drag(Engine::PointerEventData* data) const { drag_.Invoke(data); }
    void DragEnd(Engine::PointerEventData* data) const { dragEnd_.Invoke(data); }
    void SwipeJoystick(const Engine::Vector2& direction) const { swipeJoystick_.Invoke(direction); }
    void ChangeDirectionJoystick(const Engine::Vector2& direction) const { changeDirectionJoystick_.Invoke(direction); }
    void DragEndJoystick() const { dragEndJoystick_.Invoke(); }

private:
    EventStream<Engine::Unit> doubleClicked_;
    ListenerList<Engine::PointerEventData*> pointerUp_;
    ListenerList<Engine::PointerEventData*> pointerDown_;
    ListenerList<Engine::PointerEventData*> dragBegin_;
    ListenerList<Engine::PointerEventData*> drag_;
    ListenerList<Engine::PointerEventData*> dragEnd_;
    ListenerList<Engine::Vector2> swipeJoystick_;
    ListenerList<Engine::Vector2> changeDirectionJoystick_;
    ListenerList<> dragEndJoystick_;
};

} // namespace Brimrock::Services::Events
