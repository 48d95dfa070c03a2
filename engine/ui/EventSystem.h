// The event system: turns pointer input (mouse and touches from engine/input) into UI
// events on the graphics under the pointer, and keeps the selected object.
//
// Once per frame, before the components' Update, the current event system raycasts
// each pointer against the graphics with raycastTarget on the active canvases and takes
// the topmost hit (drawing order: canvas sorting order, then hierarchy order; canvas
// groups without blocksRaycasts let it through). Then, per pointer:
//   press:   down to the nearest handler up from the hit (or, without one, the nearest
//            click handler takes the press); the nearest drag handler is remembered
//            and gets initialize-potential-drag.
//   move:    exit/enter on the objects left and entered; once the pointer is
//            pixelDragThreshold pixels from the press, begin-drag then drag events
//            (a drag handler other than the pressed object cancels the click).
//   release: up to the pressed object; click when released over the same handler;
//            drop on the hit, end-drag to the dragged object. A lifted finger exits.
//   wheel:   scroll to the nearest scroll handler.
// While touches are down the mouse is left alone; the mouse is processed only once a
// mouse was seen (Input::MousePresent()).
#pragma once

#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

#include <map>
#include <memory>
#include <vector>

namespace Engine {

class EventSystem : public UIBehaviour {
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    // The first enabled event system; nullptr when none.
    static EventSystem* current;

    // Pixels the pointer must move from the press before a drag begins.
    int pixelDragThreshold = 10;
    // Submit and cancel buttons go to the selected object.
    bool sendNavigationEvents = true;
    Handle<GameObject> firstSelectedGameObject;

    BRIM_FIELDS(pixelDragThreshold, sendNavigationEvents, firstSelectedGameObject)

    GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
    // Deselects the old object and selects the new one (their select handlers run).
    // Refused with an error while a selection change is in progress.
    void SetSelectedGameObject(GameObject* selected);
    void SetSelectedGameObject(GameObject* selected, BaseEventData* eventData);
    bool AlreadySelecting() const { return selecting_; }

    // True when the pointer (a mouse button id, or a finger id) is over a UI object.
    bool IsPointerOverGameObject(int pointerId = kMouseLeftId) const;
    // Every raycast target under the point, topmost first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // The state of a pointer, or nullptr when it is not tracked (a finger not down).
    const PointerEventData* GetPointerData(int pointerId) const;

    // One frame of input: pointers, then the selected object's updates and buttons.
    void Process();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    PointerEventData& PointerData(int pointerId, bool& created);
    RaycastResult FirstRaycast(PointerEventData& data) const;

    void ProcessTouches();
    void ProcessMouse();
    void ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data);
    void SendSelectedEvents();

    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    Handle<GameObject> selected_;
    bool selecting_ = false;
};

// Marks a root canvas's graphics as raycast targets' source. Optional: a canvas without
// one is raycast too; disabling one takes its canvas out of raycasts.
class GraphicRaycaster : public UIBehaviour {
public:
    // Graphics turned away from the camera are not hit.
    bool ignoreReversedGraphics = true;

    BRIM_FIELDS(ignoreReversedGraphics)
};

} // namespace Engine
