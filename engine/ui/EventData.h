// What the event system hands to event handlers: the pointer's state and what it hit.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"

#include <vector>

namespace Engine {

class Canvas;
class EventSystem;

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* eventSystem = nullptr);
    virtual ~BaseEventData() = default;

    EventSystem* GetEventSystem() const;
    // A handler marks the event as dealt with.
    bool used = false;
    void Use() { used = true; }
    void Reset() { used = false; }
    // The event system's selected object.
    GameObject* SelectedObject() const;
    void SetSelectedObject(GameObject* selected);

private:
    Handle<EventSystem> eventSystem_;
};

// One graphic under a pointer.
struct RaycastResult {
    Handle<GameObject> gameObject;
    Handle<Canvas> canvas;          // the root canvas of the graphic
    Handle<Camera> eventCamera;     // the camera the point went through; empty for overlay
    float distance = 0.0f;          // along the camera ray (0 for overlay)
    int index = 0;                  // place in the raycast list, topmost first
    int depth = 0;                  // hierarchy order (later is drawn over earlier)
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;

    GameObject* GetGameObject() const { return gameObject.Get(); }
    bool IsValid() const { return gameObject.IsAlive(); }
    void Clear() { *this = RaycastResult{}; }
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    using BaseEventData::BaseEventData;

    // -1, -2, -3 for the left, right and middle mouse buttons; the finger id for touches.
    int pointerId = -1;
    InputButton button = InputButton::Left;
    // Pixels, origin bottom-left.
    Vector2 position;
    // Movement since the last frame.
    Vector2 delta;
    // Where the press went down.
    Vector2 pressPosition;
    Vector2 scrollDelta;
    // Unscaled time of the last press, and presses in quick succession on one object.
    float clickTime = 0.0f;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool dragging = false;

    // The object the pointer is over (as enter/exit saw it).
    Handle<GameObject> pointerEnter;
    // The object that took the press (a down or click handler), and the one before it.
    Handle<GameObject> pointerPress;
    Handle<GameObject> lastPress;
    // The object hit at the press, handler or not.
    Handle<GameObject> rawPointerPress;
    // The object that gets the drag events.
    Handle<GameObject> pointerDrag;
    // Objects that received enter and not yet exit.
    std::vector<Handle<GameObject>> hovered;

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    Camera* EnterEventCamera() const { return pointerCurrentRaycast.eventCamera.Get(); }
    Camera* PressEventCamera() const { return pointerPressRaycast.eventCamera.Get(); }
    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return scrollDelta.SqrMagnitude() > 0.0f; }
};

} // namespace Engine
