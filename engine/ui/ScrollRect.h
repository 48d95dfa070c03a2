// Scroll areas: a content rectangle moved inside a viewport by drags, the wheel and
// code, with elastic or clamped edges and inertia.
//
// Normalized positions are 0..1 along each axis: 0 shows the content's left (bottom)
// edge, 1 its right (top) edge. The content's anchoredPosition is what moves; it is
// expected to be a child of the viewport (or of the scroll area when there is no
// viewport). onValueChanged runs in LateUpdate of a frame in which the position or
// the sizes changed.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the content takes to spring back into the view (elastic).
    float elasticity = 0.1f;
    bool inertia = true;
    // Fraction of the velocity left after one second.
    float decelerationRate = 0.135f;
    // Canvas units per wheel step.
    float scrollSensitivity = 1.0f;

    UiEvent<Vector2> onValueChanged;

    BRIM_FIELDS(content, viewport, horizontal, vertical, movementType, elasticity, inertia, decelerationRate,
                scrollSensitivity)

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(const Vector2& value);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    // Canvas units per second.
    const Vector2& Velocity() const { return velocity_; }
    void SetVelocity(const Vector2& value) { velocity_ = value; }
    void StopMovement() { velocity_ = Vector2::zero; }
    bool IsDragging() const { return dragging_; }
    // The viewport, or the scroll area's own rectangle.
    RectTransform* ViewRect() const;

    // onValueChanged as a stream (normalized positions).
    ObservablePtr<Vector2> OnValueChangedAsObservable();

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds2 {
        Vector2 min;
        Vector2 max;
        Vector2 Size() const { return max - min; }
        Vector2 Center() const { return (min + max) * 0.5f; }
        friend bool operator==(const Bounds2& a, const Bounds2& b)
        {
            return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
        }
    };

    void UpdateBounds() const;
    Vector2 CalculateOffset(const Vector2& delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    float NormalizedAlong(int axis) const;
    void UpdatePrevData();

    mutable Bounds2 viewBounds_;
    mutable Bounds2 contentBounds_;
    Bounds2 prevViewBounds_;
    Bounds2 prevContentBounds_;
    Vector2 prevPosition_;
    Vector2 velocity_;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
    bool dragging_ = false;
    bool scrolling_ = false;
};

} // namespace Engine
