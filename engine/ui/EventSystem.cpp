/*
 * Turns the frame's touch or mouse state into UI events. For a pointer, Process finds the topmost
 * graphic under it, handles press and release, then hover, then dragging; the selected object gets
 * its own events last. What must survive between frames (the pressed object, the drag target, the
 * hovered chain, the click count) lives in one PointerEventData per pointer id, and the steps rely
 * on running in that order. Enabled systems are kept in a shared list whose front is the current
 * one.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/internal/UiSystem.h"

#include <algorithm>
#include <typeinfo>

namespace Engine {

EventSystem* EventSystem::current = nullptr;

namespace detail {

// Allocated once and not freed, so the list is still there for a system that is disabled during
// static destruction at exit.
std::vector<EventSystem*>& EnabledEventSystems()
{
    static auto* list = new std::vector<EventSystem*>();
    return *list;
}

// The front is the system that has been enabled longest. When it is disabled, the next in line
// takes over.
void RefreshCurrentEventSystem()
{
    auto& list = EnabledEventSystems();
    EventSystem::current = list.empty() ? nullptr : list.front();
}

// For handlers that need pointer data but are sent through the general event type; any other kind
// of event throws ArgumentException.
PointerEventData& AsPointerEvent(BaseEventData& data)
{
    auto* pointer = dynamic_cast<PointerEventData*>(&data);
    if (!pointer)
        throw ArgumentException(std::string("Invalid type: ") + typeid(data).name() +
                                " passed to event expecting PointerEventData");
    return *pointer;
}

void LogHandlerException(const std::exception& e, const Object* context) { Debug::LogException(e, context); }

} // namespace detail

namespace {

// Presses closer together than this on one object add up in clickCount.
constexpr float kMultiClickSeconds = 0.3f;

// Nearest shared ancestor, since the outer loop climbs from a and stops at the first match. The
// result can be a or b itself when one lies above the other; it is null for separate trees or a
// null argument.
GameObject* FindCommonRoot(GameObject* a, GameObject* b)
{
    if (!a || !b) return nullptr;
    for (Transform* ta = a->GetTransform(); ta; ta = ta->Parent())
        for (Transform* tb = b->GetTransform(); tb; tb = tb->Parent())
            if (ta == tb) return ta->GetGameObject();
    return nullptr;
}

// The replaced object moves to lastPress. A release sets the press to null through here, which is
// how the next press can tell that it lands on the same object again.
void SetPress(PointerEventData& d, GameObject* pressed)
{
    if (d.pointerPress.Get() == pressed) return;
    d.lastPress = d.pointerPress;
    d.pointerPress = Handle<GameObject>(pressed);
}

// A root canvas without a GraphicRaycaster still takes raycasts and ignores reversed graphics;
// only a disabled raycaster turns them off.
bool RaycastsEnabled(const Canvas* root, bool& ignoreReversed)
{
    ignoreReversed = true;
    if (auto* raycaster = root->GetComponent<GraphicRaycaster>()) {
        if (!raycaster->Enabled()) return false;
        ignoreReversed = raycaster->ignoreReversedGraphics;
    }
    return true;
}

} // namespace

// --- BaseEventData ---

BaseEventData::BaseEventData(EventSystem* eventSystem) : eventSystem_(eventSystem) {}

EventSystem* BaseEventData::GetEventSystem() const { return eventSystem_.Get(); }

GameObject* BaseEventData::SelectedObject() const
{
    EventSystem* es = eventSystem_.Get();
    return es ? es->CurrentSelectedGameObject() : nullptr;
}

void BaseEventData::SetSelectedObject(GameObject* selected)
{
    // Passes this event on, so the deselect and select handlers receive the same data that caused
    // the change.
    if (EventSystem* es = eventSystem_.Get()) es->SetSelectedGameObject(selected, this);
}

// --- EventSystem ---

void EventSystem::OnEnable()
{
    detail::EnsureUiSystems();
    auto& list = detail::EnabledEventSystems();
    // The search keeps a system from being listed twice; a second entry would outlast nothing but
    // would blur the enabling order.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    detail::RefreshCurrentEventSystem();
}

void EventSystem::OnDisable()
{
    std::erase(detail::EnabledEventSystems(), this);
    detail::RefreshCurrentEventSystem();
}

void EventSystem::Start()
{
    if (GameObject* first = firstSelectedGameObject.Get()) SetSelectedGameObject(first);
}

void EventSystem::SetSelectedGameObject(GameObject* selected) { SetSelectedGameObject(selected, nullptr); }

// The old object hears the deselect while it is still the selected one, and the new object hears
// the select once it is recorded. Selecting the current object again sends nothing.
void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* eventData)
{
    // Handlers run inside this method, so one that selects something else would re-enter it
    // halfway through a change. Such a call is logged and dropped.
    if (selecting_) {
        Debug::LogError("Attempting to select " + (selected ? selected->Name() : std::string("nothing")) +
                            " while already selecting an object.",
                        this);
        return;
    }
    if (selected == selected_.Get()) return;
    selecting_ = true;
    BaseEventData local(this);
    BaseEventData& data = eventData ? *eventData : local;
    ExecuteEvents::Execute(selected_.Get(), data, ExecuteEvents::deselectHandler);
    selected_ = Handle<GameObject>(selected);
    ExecuteEvents::Execute(selected, data, ExecuteEvents::selectHandler);
    selecting_ = false;
}

// Answers from the hover state of the last processing, without a new raycast. An unknown pointer
// id gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const
{
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second->pointerEnter.IsAlive();
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const
{
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

// Finds or makes the state for a pointer id. The data sits behind a unique_ptr, so a returned
// reference stays good while other pointers are added, until its own entry is erased.
PointerEventData& EventSystem::PointerData(int pointerId, bool& created)
{
    auto& slot = pointers_[pointerId];
    created = !slot;
    if (created) {
        slot = std::make_unique<PointerEventData>(this);
        slot->pointerId = pointerId;
    }
    return *slot;
}

// Lists the graphics under the pointer, topmost first. The cheap tests come before the geometry,
// and the graphic's own Raycast has the last word.
void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const
{
    results.clear();
    const std::vector<detail::DrawnGraphic> drawn = detail::CollectDrawnGraphics();
    const Vector2 point = eventData.position;
    // Topmost first: the reverse of drawing order.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget) continue;
        RectTransform* rt = g->GetRectTransform();
        if (!rt) continue;
        bool ignoreReversed = true;
        if (!RaycastsEnabled(it->rootCanvas, ignoreReversed)) continue;
        Camera* cam = it->rootCanvas->EventCamera();
        // Without a camera, screen points can only be matched to overlay canvases.
        if (!it->overlay && !cam) continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(rt, point, cam)) continue;
        const Vector3 viewForward = cam ? cam->GetTransform()->Forward() : Vector3::forward;
        // Forward vectors that point the same way mean the graphic's front is seen. Zero is
        // edge-on and is skipped along with the reversed ones.
        if (ignoreReversed && Vector3::Dot(viewForward, rt->Forward()) <= 0.0f) continue;
        float distance = 0.0f;
        Vector3 world;
        RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, point, cam, world);
        if (cam) {
            const Ray ray = RectTransformUtility::ScreenPointToRay(cam, point);
            const Vector3 forward = rt->Forward();
            const float along = Vector3::Dot(forward, ray.Direction());
            // Distance along the ray to the rectangle's plane: the gap measured along the plane's
            // normal, divided by how directly the ray heads that way. A plane 100 units ahead is
            // 100 away for a straight ray (100 / 1) and 200 for one with a dot product of 0.5. A
            // parallel ray would divide by zero and gets 0.
            distance = along != 0.0f ? Vector3::Dot(forward, rt->Position() - ray.Origin()) / along : 0.0f;
            // A negative distance puts the plane behind the ray's origin.
            if (distance < 0.0f) continue;
        }
        if (!g->Raycast(point, cam)) continue;
        RaycastResult r;
        r.gameObject = Handle<GameObject>(g->GetGameObject());
        r.canvas = Handle<Canvas>(it->rootCanvas);
        r.eventCamera = Handle<Camera>(cam);
        r.distance = distance;
        r.index = static_cast<int>(results.size());
        r.depth = it->depth;
        r.sortingLayer = it->sortingCanvas ? it->sortingCanvas->sortingLayerID : 0;
        r.sortingOrder = it->sortingOrder;
        r.worldPosition = world;
        // Forward points away from the viewer for a graphic seen from the front, so the normal is
        // its opposite.
        r.worldNormal = -rt->Forward();
        r.screenPosition = point;
        results.push_back(r);
    }
}

RaycastResult EventSystem::FirstRaycast(PointerEventData& data) const
{
    std::vector<RaycastResult> results;
    RaycastAll(data, results);
    return results.empty() ? RaycastResult{} : results.front();
}

// Touches take precedence: while a finger is reported, the mouse is not processed. The selected
// object gets its events either way.
void EventSystem::Process()
{
    if (Input::TouchCount() > 0) {
        ProcessTouches();
    } else {
        // Fingers gone without a reported end leave no pointer behind.
        std::erase_if(pointers_, [](const auto& entry) { return entry.first >= 0; });
        if (Input::MousePresent()) ProcessMouse();
    }
    SendSelectedEvents();
}

// Runs the whole sequence for one finger after another, each with its own state.
void EventSystem::ProcessTouches()
{
    std::vector<int> lifted;
    for (const Touch& touch : Input::Touches()) {
        bool created = false;
        PointerEventData& d = PointerData(touch.fingerId, created);
        d.Reset();
        // A finger without stored state counts as pressed even if its Began phase was not seen, so
        // that its later moves and release have a press to belong to.
        const bool pressed = created || touch.phase == TouchPhase::Began;
        const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (created) d.position = touch.position;
        d.delta = pressed ? Vector2::zero : touch.position - d.position;
        d.position = touch.position;
        d.scrollDelta = Vector2::zero;
        d.button = PointerEventData::InputButton::Left;
        // A cancelled touch is treated as being over nothing, whatever lies beneath it.
        if (touch.phase == TouchPhase::Canceled)
            d.pointerCurrentRaycast.Clear();
        else
            d.pointerCurrentRaycast = FirstRaycast(d);
        ProcessPress(d, pressed, released, true);
        // A release has already ended the drag and sent the exits; running ProcessMove after it
        // would enter the object again.
        if (!released) {
            ProcessMove(d);
            ProcessDrag(d);
        } else {
            lifted.push_back(touch.fingerId);
        }
    }
    // Erased after the loop, so a lifted finger keeps its state while its last events run.
    for (int id : lifted) pointers_.erase(id);
}

void EventSystem::ProcessMouse()
{
    bool created = false;
    PointerEventData& left = PointerData(kMouseLeftId, created);
    left.Reset();
    const Vector3 mouse = Input::MousePosition();
    const Vector2 position(mouse.x, mouse.y);
    // Gives a delta of zero the first time, instead of a jump from the origin.
    if (created) left.position = position;
    left.delta = position - left.position;
    left.position = position;
    left.scrollDelta = Input::MouseScrollDelta();
    left.button = PointerEventData::InputButton::Left;
    // One raycast serves all three buttons, as they share a position.
    left.pointerCurrentRaycast = FirstRaycast(left);

    // The other buttons share the left button's pointer state.
    auto share = [&](int id, PointerEventData::InputButton button) -> PointerEventData& {
        bool made = false;
        PointerEventData& d = PointerData(id, made);
        d.Reset();
        d.position = left.position;
        d.delta = left.delta;
        d.scrollDelta = left.scrollDelta;
        d.pointerCurrentRaycast = left.pointerCurrentRaycast;
        d.pointerEnter = left.pointerEnter;
        d.button = button;
        return d;
    };
    PointerEventData& right = share(kMouseRightId, PointerEventData::InputButton::Right);
    PointerEventData& middle = share(kMouseMiddleId, PointerEventData::InputButton::Middle);

    // Left goes first, and it alone runs ProcessMove, so ordinary mouse movement sends one set of
    // enter and exit events rather than three.
    ProcessPress(left, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false);
    ProcessMove(left);
    ProcessDrag(left);
    ProcessPress(right, Input::GetMouseButtonDown(1), Input::GetMouseButtonUp(1), false);
    ProcessDrag(right);
    ProcessPress(middle, Input::GetMouseButtonDown(2), Input::GetMouseButtonUp(2), false);
    ProcessDrag(middle);

    // The scroll goes to the nearest object, from the hit graphic upwards, that handles it.
    if (!Mathf::Approximately(left.scrollDelta.SqrMagnitude(), 0.0f)) {
        GameObject* handler = ExecuteEvents::GetEventHandler<IScrollHandler>(left.pointerCurrentRaycast.GetGameObject());
        ExecuteEvents::ExecuteHierarchy(handler, left, ExecuteEvents::scrollHandler);
    }
}

// Handles a press before a release, so a tap that begins and ends within one frame still gets its
// down, up and click in order.
void EventSystem::ProcessPress(PointerEventData& d, bool pressed, bool released, bool isTouch)
{
    GameObject* over = d.pointerCurrentRaycast.GetGameObject();
    if (pressed) {
        d.eligibleForClick = true;
        // With no movement, ProcessDrag returns early in the frame of the press.
        d.delta = Vector2::zero;
        d.dragging = false;
        d.useDragThreshold = true;
        d.pressPosition = d.position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        // Comes before the down event, so a selection made by a down handler is not cleared again.
        DeselectIfSelectionChanged(over, d);
        // A finger has no hover before it lands, so the enter is sent here, ahead of the down.
        if (isTouch && d.pointerEnter.Get() != over) HandlePointerExitAndEnter(d, over);

        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy(over, d, ExecuteEvents::pointerDownHandler);
        // No down handler: the object that would take the click takes the press.
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        const float now = Time::UnscaledTime();
        // The gap is measured from the previous press, not from the first of the series. Presses
        // on one object at 10.0, 10.2 and 10.4 seconds count 1, 2, 3; another at 10.8 starts again
        // at 1.
        if (newPressed && newPressed == d.lastPress.Get())
            d.clickCount = now - d.clickTime < kMultiClickSeconds ? d.clickCount + 1 : 1;
        else
            d.clickCount = 1;
        SetPress(d, newPressed);
        d.rawPointerPress = Handle<GameObject>(over);
        d.clickTime = now;
        // The drag target is fixed at the press and stays the same wherever the pointer goes
        // afterwards.
        d.pointerDrag = Handle<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over));
        if (GameObject* drag = d.pointerDrag.Get())
            ExecuteEvents::Execute(drag, d, ExecuteEvents::initializePotentialDrag);
    }
    if (released) {
        // The up goes to the pressed object even if the pointer has left it. A click also needs
        // that object to be the click handler under the pointer now, and the press not to have
        // been cancelled by a drag.
        ExecuteEvents::Execute(d.pointerPress.Get(), d, ExecuteEvents::pointerUpHandler);
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        GameObject* pressedGo = d.pointerPress.Get();
        if (pressedGo && pressedGo == clickHandler && d.eligibleForClick)
            ExecuteEvents::Execute(pressedGo, d, ExecuteEvents::pointerClickHandler);
        // The drop is sent before the drag ends, so its handler still finds pointerDrag and
        // dragging set.
        if (d.pointerDrag.IsAlive() && d.dragging) ExecuteEvents::ExecuteHierarchy(over, d, ExecuteEvents::dropHandler);
        d.eligibleForClick = false;
        SetPress(d, nullptr);
        d.rawPointerPress.Reset();
        if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
            ExecuteEvents::Execute(drag, d, ExecuteEvents::endDragHandler);
        d.dragging = false;
        d.pointerDrag.Reset();
        if (isTouch) {
            // A lifted finger is over nothing.
            HandlePointerExitAndEnter(d, nullptr);
        } else if (over != d.pointerEnter.Get()) {
            // Objects passed over during the press get their enter now.
            HandlePointerExitAndEnter(d, nullptr);
            HandlePointerExitAndEnter(d, over);
        }
    }
}

// Runs even if the pointer is still, so an object that appears or moves beneath it gets its enter.
void EventSystem::ProcessMove(PointerEventData& d) { HandlePointerExitAndEnter(d, d.pointerCurrentRaycast.GetGameObject()); }

// Sends nothing while the pointer rests. The move that starts a drag sends both the begin and the
// first drag event.
void EventSystem::ProcessDrag(PointerEventData& d)
{
    if (!d.IsPointerMoving() || !d.pointerDrag.IsAlive()) return;
    if (!d.dragging) {
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares to avoid a root. With a threshold of 10 pixels, a move of (6, 8) gives
        // 36 + 64 = 100 and starts the drag.
        if (!d.useDragThreshold || (d.pressPosition - d.position).SqrMagnitude() >= threshold * threshold) {
            ExecuteEvents::Execute(d.pointerDrag.Get(), d, ExecuteEvents::beginDragHandler);
            // Set after the begin event, whose handler therefore still sees dragging as false.
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // Dragging something other than the pressed object cancels its press.
    if (d.pointerPress.Get() != d.pointerDrag.Get()) {
        ExecuteEvents::Execute(d.pointerPress.Get(), d, ExecuteEvents::pointerUpHandler);
        d.eligibleForClick = false;
        SetPress(d, nullptr);
        d.rawPointerPress.Reset();
    }
    ExecuteEvents::Execute(d.pointerDrag.Get(), d, ExecuteEvents::dragHandler);
}

// Exits the old chain and enters the new one, leaving shared ancestors alone. Moving between two
// buttons in one panel exits the first and enters the second, and the panel hears nothing. Moving
// from a child to its parent only exits the child.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& d, GameObject* newTarget)
{
    // With no new target, or with the old one destroyed, there is no chain to compare, so
    // everything still in hovered is exited.
    if (!newTarget || !d.pointerEnter.IsAlive()) {
        // A copy, so that a handler changing the list does not disturb the loop.
        auto hovered = d.hovered;
        for (const auto& h : hovered) ExecuteEvents::Execute(h.Get(), d, ExecuteEvents::pointerExitHandler);
        d.hovered.clear();
        if (!newTarget) {
            d.pointerEnter.Reset();
            return;
        }
    }
    if (d.pointerEnter.Get() == newTarget) return;
    GameObject* common = FindCommonRoot(d.pointerEnter.Get(), newTarget);
    if (GameObject* old = d.pointerEnter.Get()) {
        for (Transform* t = old->GetTransform(); t; t = t->Parent()) {
            if (common && common->GetTransform() == t) break;
            GameObject* go = t->GetGameObject();
            ExecuteEvents::Execute(go, d, ExecuteEvents::pointerExitHandler);
            std::erase_if(d.hovered, [go](const Handle<GameObject>& h) { return h.Get() == go; });
        }
    }
    d.pointerEnter = Handle<GameObject>(newTarget);
    // Climbs from the target to just below the shared ancestor, or to the top of the tree if there
    // is none. Objects are recorded as hovered whether or not they handle the enter.
    for (Transform* t = newTarget->GetTransform(); t && t->GetGameObject() != common; t = t->Parent()) {
        ExecuteEvents::Execute(t->GetGameObject(), d, ExecuteEvents::pointerEnterHandler);
        d.hovered.emplace_back(t->GetGameObject());
    }
}

// Keeps the selection when the press lands on the selected object or on a child that leads up to
// it; otherwise clears it. Selecting the new object is left to its handlers.
void EventSystem::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data)
{
    GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (selectable != selected_.Get()) SetSelectedGameObject(nullptr, &data);
}

void EventSystem::SendSelectedEvents()
{
    GameObject* selected = selected_.Get();
    if (!selected) return;
    BaseEventData data(this);
    ExecuteEvents::Execute(selected, data, ExecuteEvents::updateSelectedHandler);
    // A handler that uses the update event, as a text field taking keys might, keeps Submit and
    // Cancel from being sent.
    if (!sendNavigationEvents || data.used) return;
    if (Input::GetButtonDown("Submit")) {
        BaseEventData submit(this);
        // Reads the selection again, as the update handler may have changed it. The cancel below
        // does the same after the submit.
        ExecuteEvents::Execute(selected_.Get(), submit, ExecuteEvents::submitHandler);
    }
    if (Input::GetButtonDown("Cancel")) {
        BaseEventData cancel(this);
        ExecuteEvents::Execute(selected_.Get(), cancel, ExecuteEvents::cancelHandler);
    }
}

} // namespace Engine
