/*
 * Holds a number within a range and mirrors it in the anchors of a fill and a handle. Value
 * changes go through Set, which limits the input, stops if the stored value stays the same,
 * redraws and optionally notifies. UpdateDrag turns the pointer into a fraction of the drag area
 * and feeds it back through SetNormalizedValue.
 */
#include "engine/ui/Slider.h"

#include "engine/math/Mathf.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace Engine {

float Slider::ClampValue(float input) const
{
    float v = Mathf::Clamp(input, minValue, maxValue);
    if (wholeNumbers) v = Mathf::Round(v);
    return v;
}

float Slider::Value() const { return wholeNumbers ? Mathf::Round(value) : value; }

void Slider::Set(float input, bool sendCallback)
{
    const float v = ClampValue(input);
    // Compared after clamping, so dragging on past an end does not notify again: at 1 with a
    // maximum of 1, an input of 1.4 stops here.
    if (value == v) return;
    value = v;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(v);
}

void Slider::SetMinValue(float v)
{
    if (minValue == v) return;
    minValue = v;
    Set(value, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v)
{
    if (maxValue == v) return;
    maxValue = v;
    Set(value, true);
    // Needed even when Set returned early: a value of 5 stays 5 when the maximum goes from 10 to
    // 20, but its fraction falls from 0.5 to 0.25.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v)
{
    if (wholeNumbers == v) return;
    wholeNumbers = v;
    Set(value, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction v)
{
    direction = v;
    UpdateVisuals();
}

float Slider::NormalizedValue() const
{
    if (Mathf::Approximately(minValue, maxValue)) return 0.0f;
    return Mathf::InverseLerp(minValue, maxValue, Value());
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(minValue, maxValue, v)); }

void Slider::SetFillRect(RectTransform* rect)
{
    fillRect = Handle<RectTransform>(rect);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect)
{
    handleRect = Handle<RectTransform>(rect);
    UpdateVisuals();
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    // Brings the stored value into range without notifying, so enabling raises no event.
    Set(value, false);
    UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange() { UpdateVisuals(); }

void Slider::UpdateVisuals()
{
    const int axis = Axis();
    const float normalized = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 min = Vector2::zero;
        Vector2 max = Vector2::one;
        auto* image = fill->GetGameObject()->GetComponent<Image>();
        // A filled image keeps its full rectangle and shows the value by its fill amount; others
        // are resized by one anchor. At 0.3 the span is 0 to 0.3, or 0.7 to 1 when reversed.
        if (image && image->type == Image::Type::Filled) {
            image->SetFillAmount(normalized);
        } else if (Reversed()) {
            min[axis] = 1.0f - normalized;
        } else {
            max[axis] = normalized;
        }
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 min = Vector2::zero;
        Vector2 max = Vector2::one;
        // Both anchors share one point along the slider and stay stretched across it.
        min[axis] = max[axis] = Reversed() ? 1.0f - normalized : normalized;
        handle->SetAnchors(min, max);
    }
}

bool Slider::MayDrag(const PointerEventData& eventData) const
{
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& eventData, Camera* camera)
{
    RectTransform* handle = handleRect.Get();
    RectTransform* fill = fillRect.Get();
    // The handle's parent is preferred as the track; the fill's parent serves sliders without a
    // handle.
    RectTransform* area = handle ? handle->ParentRect() : (fill ? fill->ParentRect() : nullptr);
    if (!area) return;
    const int axis = Axis();
    const Rect r = area->GetRect();
    if (r.Size()[axis] <= 0.0f) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position, camera, local)) return;
    // Moves the origin from the area's pivot to its lower corner. In a 200 wide area with a
    // central pivot, a local x of -50 becomes 50, so t is 0.25, or 0.75 when reversed.
    local -= r.Position();
    const float t = Mathf::Clamp01((local - dragOffset_)[axis] / r.Size()[axis]);
    SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData)
{
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    // Drops the grab point of an earlier drag, which would shift this one.
    dragOffset_ = Vector2::zero;
    RectTransform* handle = handleRect.Get();
    Camera* camera = eventData.PressEventCamera();
    // Grabbing the handle keeps the grab point under the pointer.
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position, camera)) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData.position, camera, local))
            dragOffset_ = local;
    } else {
        // A press beside the handle jumps to the pointer at once, while one on the handle leaves
        // the value alone until a drag.
        UpdateDrag(eventData, camera);
    }
}

void Slider::OnDrag(PointerEventData& eventData)
{
    if (!MayDrag(eventData)) return;
    UpdateDrag(eventData, eventData.PressEventCamera());
}

// Without the threshold, even a small movement starts to drag the value.
void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

} // namespace Engine
