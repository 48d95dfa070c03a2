/*
 * Moves a content rectangle within a view by changing its anchored position, and reports where it
 * stands as normalized positions. UpdateBounds measures both rectangles in the view's space, and
 * the edge, drag and normalizing code works from those cached bounds, so they have to be refreshed
 * before use. Drag and wheel handlers move the content straight away. LateUpdate then applies
 * spring, inertia and clamping, takes a velocity from a running drag, and compares against the
 * last snapshot to decide whether to raise onValueChanged.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransformUtility.h"

#include <cmath>
#include <limits>

namespace Engine {

namespace {

// How far an over-stretched content follows the pointer: less the further it goes.
float RubberDelta(float overStretching, float viewSize)
{
    if (viewSize <= 0.0f) return 0.0f;
    // Keeps the sign of the stretch and levels off towards viewSize: in a view of 100, a stretch
    // of 100 gives about 35.5 and one of 1000 about 84.6.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretching);
}

} // namespace

RectTransform* ScrollRect::ViewRect() const
{
    if (RectTransform* v = viewport.Get()) return v;
    return GetRectTransform();
}

void ScrollRect::UpdateBounds() const
{
    RectTransform* view = ViewRect();
    if (!view) return;
    const Rect r = view->GetRect();
    viewBounds_ = {r.Min(), r.Max()};
    RectTransform* c = content.Get();
    if (!c) {
        contentBounds_ = {};
        return;
    }
    // The content's corners in the view's space.
    Vector2 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vector2 hi(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest());
    // Taking the extremes of all corners gives an upright box even when the content is rotated or
    // scaled against the view.
    for (const Vector3& corner : c->GetWorldCorners()) {
        const Vector3 p = view->InverseTransformPoint(corner);
        lo = Vector2::Min(lo, Vector2(p.x, p.y));
        hi = Vector2::Max(hi, Vector2(p.x, p.y));
    }
    // Content smaller than the view counts as view-sized, placed by its pivot.
    Vector2 size = hi - lo;
    Vector2 center = (lo + hi) * 0.5f;
    const Vector2 pivot = c->Pivot();
    const Vector2 excess = viewBounds_.Size() - size;
    for (int axis = 0; axis < 2; ++axis)
        if (excess[axis] > 0.0f) {
            // The edge at the pivot stays put and the box grows away from it. With a view of 100,
            // content at 0 to 40 and pivot 0, the excess of 60 moves the centre from 20 to 50,
            // giving 0 to 100.
            center[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = viewBounds_.Size()[axis];
        }
    contentBounds_ = {center - size * 0.5f, center + size * 0.5f};
}

// Gives the correction that closes the gap left at an edge if the content moved by delta. With the
// view at 0 to 100 and content at 0 to 300, a delta.x of 20 opens a gap on the left and yields
// -20. Disabled axes get no correction.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const
{
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 min = contentBounds_.min + delta;
    Vector2 max = contentBounds_.max + delta;
    if (horizontal) {
        const float maxOffset = viewBounds_.max.x - max.x;
        const float minOffset = viewBounds_.min.x - min.x;
        // Gaps within 0.001 count as closed, so rounding noise does not start the spring.
        // UpdateBounds widens small content to the view's size, so a gap opens at one edge at a
        // time.
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        const float maxOffset = viewBounds_.max.y - max.y;
        const float minOffset = viewBounds_.min.y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// Disabled axes keep their coordinate here, so callers can pass a full vector. The bounds depend
// on the position and are measured again after a move.
void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 current = c->AnchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position.x != current.x || position.y != current.y) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

float ScrollRect::NormalizedAlong(int axis) const
{
    UpdateBounds();
    const float contentSize = contentBounds_.Size()[axis];
    const float viewSize = viewBounds_.Size()[axis];
    // Nothing is hidden here, and the division below would be by zero or nearly so; the answer is
    // one of the two ends.
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
        return viewBounds_.min[axis] > contentBounds_.min[axis] ? 1.0f : 0.0f;
    // With the view at 0 to 100 and content at -50 to 250, this is 50 / 200 = 0.25.
    return (viewBounds_.min[axis] - contentBounds_.min[axis]) / (contentSize - viewSize);
}

float ScrollRect::HorizontalNormalizedPosition() const { return NormalizedAlong(0); }
float ScrollRect::VerticalNormalizedPosition() const { return NormalizedAlong(1); }
Vector2 ScrollRect::NormalizedPosition() const { return Vector2(NormalizedAlong(0), NormalizedAlong(1)); }

void ScrollRect::SetNormalizedPosition(const Vector2& value)
{
    // The second call reads the anchored position again, so it keeps the x set by the first.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis)
{
    RectTransform* c = content.Get();
    if (!c) return;
    // Content filled this frame has not been laid out yet.
    LayoutRebuilder::ForceRebuildLayoutImmediate(c);
    UpdateBounds();
    const float hidden = contentBounds_.Size()[axis] - viewBounds_.Size()[axis];
    // The inverse of NormalizedAlong: a value of 0.25 with 200 hidden puts the content's lower
    // edge 50 below the view's. The value is not clamped, and listeners hear of the move from the
    // next LateUpdate.
    const float contentMin = viewBounds_.min[axis] - value * hidden;
    Vector2 position = c->AnchoredPosition();
    const float target = position[axis] + contentMin - contentBounds_.min[axis];
    if (std::fabs(position[axis] - target) > 0.01f) {
        position[axis] = target;
        c->SetAnchoredPosition(position);
        velocity_[axis] = 0.0f;
        UpdateBounds();
    }
}

void ScrollRect::OnEnable()
{
    // The snapshot makes the present layout the baseline, so enabling alone does not count as a
    // change.
    UpdateBounds();
    UpdatePrevData();
}

void ScrollRect::OnDisable()
{
    dragging_ = false;
    scrolling_ = false;
    velocity_ = Vector2::zero;
}

void ScrollRect::UpdatePrevData()
{
    RectTransform* c = content.Get();
    prevPosition_ = c ? c->AnchoredPosition() : Vector2::zero;
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // Stops a glide as soon as the content is pressed, even if no drag follows.
    velocity_ = Vector2::zero;
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left || !IsActive() || !content.IsAlive()) return;
    UpdateBounds();
    pointerStartLocal_ = Vector2::zero;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), eventData.position, eventData.PressEventCamera(),
                                                             pointerStartLocal_);
    // Pointer and content starts belong together: OnDrag adds the pointer's travel since this
    // moment to this position.
    contentStartPosition_ = content->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnEndDrag(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnDrag(PointerEventData& eventData)
{
    if (!dragging_ || eventData.button != PointerEventData::InputButton::Left || !IsActive()) return;
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), eventData.position,
                                                                  eventData.PressEventCamera(), local))
        return;
    UpdateBounds();
    // Measured from the start of the drag, not from the last position, so the rubber-band
    // reduction does not pile up from event to event.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // Past an edge the content follows less and less.
    const Vector2 offset = CalculateOffset(position - c->AnchoredPosition());
    // This takes the whole overshoot away, which is all Clamped needs. Elastic then gives part of
    // it back: 100 past the left edge of a 100 wide view ends about 35.5 past it.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, viewBounds_.Size().x);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, viewBounds_.Size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& eventData)
{
    if (!IsActive() || !content.IsAlive()) return;
    UpdateBounds();
    Vector2 delta = eventData.scrollDelta;
    // Wheel up moves the content down.
    delta.y = -delta.y;
    // With one free axis, the larger wheel component drives it, so a sideways wheel still scrolls
    // a vertical list. For a horizontal area the y used has already been flipped.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    // Read by the next LateUpdate, which triples the spring time and then clears it.
    if (eventData.IsScrolling()) scrolling_ = true;
    Vector2 position = content->AnchoredPosition() + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->AnchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::LateUpdate()
{
    RectTransform* c = content.Get();
    if (!c) return;
    UpdateBounds();
    const float dt = Time::UnscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2::zero);
    // Guards the division by dt below; a frame without elapsed time moves nothing.
    if (dt > 0.0f) {
        if (!dragging_ && (offset != Vector2::zero || velocity_ != Vector2::zero)) {
            Vector2 position = c->AnchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                // Chosen per axis: one can spring back from its edge while the other still glides.
                if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                    float speed = velocity_[axis];
                    float smoothTime = elasticity;
                    if (scrolling_) smoothTime *= 3.0f;
                    // The current velocity goes in and comes back out, so a glide that crosses an
                    // edge runs smoothly into the spring.
                    position[axis] = Mathf::SmoothDamp(position[axis], position[axis] + offset[axis], speed, smoothTime,
                                                       Mathf::Infinity, dt);
                    if (std::fabs(speed) < 1.0f) speed = 0.0f;
                    velocity_[axis] = speed;
                } else if (inertia) {
                    // Raising to dt makes the decay independent of frame rate: with 0.135, half a
                    // second leaves about 0.37 of the speed, in one step or in many.
                    velocity_[axis] *= std::pow(decelerationRate, dt);
                    if (std::fabs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
                    position[axis] += velocity_[axis] * dt;
                } else {
                    velocity_[axis] = 0.0f;
                }
            }
            if (movementType == MovementType::Clamped) {
                // Checked again with the glide added, as the earlier offset only covered the
                // position before it.
                offset = CalculateOffset(position - c->AnchoredPosition());
                position += offset;
            }
            SetContentAnchoredPosition(position);
        }
        if (dragging_ && inertia) {
            // Uses how far the content really moved, so a drag held back by an edge builds up less
            // speed. At a dt of 0.02 the velocity goes 20% of the way to the new reading, which
            // evens out jerky input.
            const Vector2 moved = (c->AnchoredPosition() - prevPosition_) / dt;
            velocity_ = Vector2::Lerp(velocity_, moved, dt * 10.0f);
        }
    }
    const Vector2 now = c->AnchoredPosition();
    if (!(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) || now.x != prevPosition_.x ||
        now.y != prevPosition_.y) {
        onValueChanged.Invoke(NormalizedPosition());
        // Taken after the listeners ran, so a SetNormalizedPosition call made by one of them does
        // not raise the event again next frame.
        UpdatePrevData();
    }
    scrolling_ = false;
}

} // namespace Engine
