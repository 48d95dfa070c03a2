// Sliders: a value between a minimum and a maximum, dragged along a rectangle.
//
// The value is clamped to the range and, with wholeNumbers, rounded (half to even).
// The fill rectangle's anchors span from the start to the value and the handle's
// anchors sit at the value (a filled image takes the value as its fill amount).
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Camera;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    // Runs with the new value when the value changes through SetValue or a drag.
    UiEvent<float> onValueChanged;

    BRIM_FIELDS_DERIVED(Selectable, fillRect, handleRect, direction, minValue, maxValue, wholeNumbers, value)

    float MinValue() const { return minValue; }
    void SetMinValue(float v);
    float MaxValue() const { return maxValue; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return wholeNumbers; }
    void SetWholeNumbers(bool v);
    Direction GetDirection() const { return direction; }
    void SetDirection(Direction v);

    float Value() const;
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // 0..1 across the range.
    float NormalizedValue() const;
    void SetNormalizedValue(float v);

    RectTransform* FillRect() const { return fillRect.Get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* HandleRect() const { return handleRect.Get(); }
    void SetHandleRect(RectTransform* rect);

    // The current value on subscribe, then onValueChanged.
    ObservablePtr<float> OnValueChangedAsObservable();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

private:
    void Set(float input, bool sendCallback);
    float ClampValue(float input) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData, Camera* camera);
    bool MayDrag(const PointerEventData& eventData) const;
    int Axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float value = 0.0f;
    Vector2 dragOffset_;
};

} // namespace Engine
