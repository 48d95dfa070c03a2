// The base of the UI components: a behaviour that hears about its rectangle.
#pragma once

#include "engine/core/Component.h"
#include "engine/rx/Observable.h"

namespace Engine {

class RectTransform;
class Canvas;
class PointerEventData;

class UIBehaviour : public MonoBehaviour {
public:
    // Active in the hierarchy and enabled.
    bool IsActive() const { return IsActiveAndEnabled(); }
    // The object's rectangle, or nullptr when its transform is a plain one.
    RectTransform* GetRectTransform() const;

    // The size or pivot of the object's rectangle changed (also when a parent's change
    // resized it). Components that are not UI behaviours get the named message
    // "OnRectTransformDimensionsChange" instead.
    virtual void OnRectTransformDimensionsChange() {}

    // Streams of the pointer events that reach this object (through a hidden trigger
    // component added on first use, one per kind, so that asking for one kind does not
    // make the object take the others). They complete when the object is destroyed.
    // Clicks arrive whether or not the object is interactable.
    ObservablePtr<PointerEventData> OnPointerClickAsObservable();
    ObservablePtr<PointerEventData> OnPointerDownAsObservable();
    ObservablePtr<PointerEventData> OnPointerUpAsObservable();
    ObservablePtr<PointerEventData> OnBeginDragAsObservable();
    ObservablePtr<PointerEventData> OnDragAsObservable();
    ObservablePtr<PointerEventData> OnEndDragAsObservable();
};

} // namespace Engine
