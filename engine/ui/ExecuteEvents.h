// Delivering one event to an object, or to the nearest object up the hierarchy that
// handles it.
//
//   ExecuteEvents::Execute(target, data, ExecuteEvents::pointerUpHandler);
//   GameObject* handler = ExecuteEvents::ExecuteHierarchy(hit, data, ExecuteEvents::pointerClickHandler);
//
// Execute calls every active and enabled component of the object that implements the
// handler, in component order; an exception from one is logged and the others still run.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventInterfaces.h"

#include <exception>
#include <vector>

namespace Engine {

// THandler is deduced from the function passed in, so that argument alone decides which interface
// Execute looks for on the target.
template <class THandler>
using EventFunction = void (*)(THandler& handler, BaseEventData& eventData);

namespace detail {
// The adapters share one signature that takes BaseEventData, so the pointer ones come through here
// to reach the derived type their handlers expect.
PointerEventData& AsPointerEvent(BaseEventData& data);
// Runs inside Execute's catch block, with the component whose handler threw as the context.
void LogHandlerException(const std::exception& e, const Object* context);
} // namespace detail

class ExecuteEvents {
public:
    // From here to Cancel, each adapter fits one interface method to the EventFunction signature.
    // The pointer and drag ones convert the data first, so they must be given pointer event data.
    static void PointerEnter(IPointerEnterHandler& h, BaseEventData& d) { h.OnPointerEnter(detail::AsPointerEvent(d)); }
    static void PointerExit(IPointerExitHandler& h, BaseEventData& d) { h.OnPointerExit(detail::AsPointerEvent(d)); }
    static void PointerDown(IPointerDownHandler& h, BaseEventData& d) { h.OnPointerDown(detail::AsPointerEvent(d)); }
    static void PointerUp(IPointerUpHandler& h, BaseEventData& d) { h.OnPointerUp(detail::AsPointerEvent(d)); }
    static void PointerClick(IPointerClickHandler& h, BaseEventData& d) { h.OnPointerClick(detail::AsPointerEvent(d)); }
    static void InitializePotentialDrag(IInitializePotentialDragHandler& h, BaseEventData& d)
    {
        h.OnInitializePotentialDrag(detail::AsPointerEvent(d));
    }
    static void BeginDrag(IBeginDragHandler& h, BaseEventData& d) { h.OnBeginDrag(detail::AsPointerEvent(d)); }
    static void Drag(IDragHandler& h, BaseEventData& d) { h.OnDrag(detail::AsPointerEvent(d)); }
    static void EndDrag(IEndDragHandler& h, BaseEventData& d) { h.OnEndDrag(detail::AsPointerEvent(d)); }
    static void Drop(IDropHandler& h, BaseEventData& d) { h.OnDrop(detail::AsPointerEvent(d)); }
    static void Scroll(IScrollHandler& h, BaseEventData& d) { h.OnScroll(detail::AsPointerEvent(d)); }
    // Selection, submit and cancel handlers take the base data unchanged, so these five need no
    // pointer event.
    static void Select(ISelectHandler& h, BaseEventData& d) { h.OnSelect(d); }
    static void Deselect(IDeselectHandler& h, BaseEventData& d) { h.OnDeselect(d); }
    static void UpdateSelected(IUpdateSelectedHandler& h, BaseEventData& d) { h.OnUpdateSelected(d); }
    static void Submit(ISubmitHandler& h, BaseEventData& d) { h.OnSubmit(d); }
    static void Cancel(ICancelHandler& h, BaseEventData& d) { h.OnCancel(d); }

    // These typed constants save callers from writing template arguments: passing pointerUpHandler
    // fixes THandler as IPointerUpHandler, both for the component lookup and for the call. A new
    // event needs its interface, an adapter above and a constant here.
    static constexpr EventFunction<IPointerEnterHandler> pointerEnterHandler = &PointerEnter;
    static constexpr EventFunction<IPointerExitHandler> pointerExitHandler = &PointerExit;
    static constexpr EventFunction<IPointerDownHandler> pointerDownHandler = &PointerDown;
    static constexpr EventFunction<IPointerUpHandler> pointerUpHandler = &PointerUp;
    static constexpr EventFunction<IPointerClickHandler> pointerClickHandler = &PointerClick;
    static constexpr EventFunction<IInitializePotentialDragHandler> initializePotentialDrag = &InitializePotentialDrag;
    static constexpr EventFunction<IBeginDragHandler> beginDragHandler = &BeginDrag;
    static constexpr EventFunction<IDragHandler> dragHandler = &Drag;
    static constexpr EventFunction<IEndDragHandler> endDragHandler = &EndDrag;
    static constexpr EventFunction<IDropHandler> dropHandler = &Drop;
    static constexpr EventFunction<IScrollHandler> scrollHandler = &Scroll;
    static constexpr EventFunction<ISelectHandler> selectHandler = &Select;
    static constexpr EventFunction<IDeselectHandler> deselectHandler = &Deselect;
    static constexpr EventFunction<IUpdateSelectedHandler> updateSelectedHandler = &UpdateSelected;
    static constexpr EventFunction<ISubmitHandler> submitHandler = &Submit;
    static constexpr EventFunction<ICancelHandler> cancelHandler = &Cancel;

    // True when a handler on `target` ran.
    template <class THandler>
    static bool Execute(GameObject* target, BaseEventData& eventData, EventFunction<THandler> function)
    {
        // A null or destroyed target counts as having no handler, so callers can pass a hit or a
        // remembered object without checking it first.
        if (!IsAlive(target)) return false;
        // The receivers are gathered as handles before any of them runs, because a handler may add
        // or remove components or destroy the object, which would upset a loop running directly
        // over Components().
        std::vector<Handle<Component>> handlers;
        for (const auto& c : target->Components())
            if (ComponentCast<THandler>(c.get()) && c->IsActiveAndEnabled()) handlers.emplace_back(c.get());
        for (const auto& h : handlers) {
            Component* c = h.Get();
            // An earlier handler may have destroyed or disabled this component since it was
            // gathered. With two receivers where the first disables the second, only the first is
            // called.
            if (!c || !c->IsActiveAndEnabled()) continue;
            // The try block sits inside the loop, so an error derived from std::exception ends one
            // component's turn and the next one still gets the event.
            try {
                function(*ComponentCast<THandler>(c), eventData);
            } catch (const std::exception& e) {
                detail::LogHandlerException(e, c);
            }
        }
        // Reports that a receiver was found, not that it succeeded: a handler that threw still
        // gives true.
        return !handlers.empty();
    }

    // Runs the event on the first object from `root` up that handles it; returns that
    // object, or nullptr.
    template <class THandler>
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& eventData, EventFunction<THandler> function)
    {
        // The receiver is chosen before anything runs, and the event stops there: its parents do
        // not get it even if the handler throws. For a click on a label inside a button, where
        // only the button handles clicks, the button receives the event and is returned.
        GameObject* handler = GetEventHandler<THandler>(root);
        if (handler) Execute(handler, eventData, function);
        return handler;
    }

    // Applies the same test as the gathering loop in Execute, so an object accepted here has a
    // receiver when the event is sent straight afterwards. A disabled component does not count,
    // which lets the search move on to a parent.
    template <class THandler>
    static bool CanHandleEvent(const GameObject* go)
    {
        if (!IsAlive(go)) return false;
        for (const auto& c : go->Components())
            if (ComponentCast<THandler>(c.get()) && c->IsActiveAndEnabled()) return true;
        return false;
    }

    // The first object from `root` up its parents that handles the event.
    template <class THandler>
    static GameObject* GetEventHandler(GameObject* root)
    {
        // A null or destroyed root skips the loop and gives nullptr. The root itself is tested
        // before its parents.
        for (GameObject* go = IsAlive(root) ? root : nullptr; go;) {
            if (CanHandleEvent<THandler>(go)) return go;
            Transform* parent = go->GetTransform()->Parent();
            go = parent ? parent->GetGameObject() : nullptr;
        }
        return nullptr;
    }
};

} // namespace Engine
