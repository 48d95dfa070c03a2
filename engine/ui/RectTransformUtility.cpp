/*
 * Turns a screen point into a ray, meets it with the rectangle's plane and brings the hit into the
 * rectangle's own space, where the containment test is made; each step builds on the one before
 * and passes its failure on. The flips rewrite layout values through the setters of RectTransform,
 * children before their parent.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/math/Plane.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

#include <utility>
#include <vector>

namespace Engine {

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, const Vector2& screenPoint)
{
    if (camera) return camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    return Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3::forward);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                              const Camera* camera, Vector3& worldPoint)
{
    worldPoint = Vector3::zero;
    if (!rect) return false;
    // The corners are discarded; the call matters for applying the chain, which has to happen
    // before Rotation and Position are read.
    rect->GetWorldCorners(); // brings the rectangle's pose up to date
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    // The position is the pivot, which lies in the rectangle's plane wherever the pivot is set.
    const Plane plane(rect->Rotation() * Vector3::back, rect->Position());
    float distance = 0.0f;
    if (!plane.Raycast(ray, distance)) return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                              const Camera* camera, Vector2& localPoint)
{
    localPoint = Vector2::zero;
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    const Vector3 local = rect->InverseTransformPoint(world);
    localPoint = Vector2(local.x, local.y);
    return true;
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint)
{
    if (!camera) return Vector2(worldPoint.x, worldPoint.y);
    const Vector3 screen = camera->WorldToScreenPoint(worldPoint);
    return Vector2(screen.x, screen.y);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                                        const Camera* camera)
{
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    return rect->GetRect().Contains(local);
}

void RectTransformUtility::FlipLayoutOnAxis(RectTransform* rect, int axis, bool keepPositioning, bool recursive)
{
    // A child that is a plain transform arrives here as null, so recursion ends there and
    // rectangles below it stay as they are.
    if (!rect || axis < 0 || axis > 1) return;
    // Iterates over a copy of the child list, since the setters run callbacks that could change
    // it.
    if (recursive)
        for (Transform* child : std::vector<Transform*>(rect->Children()))
            FlipLayoutOnAxis(ComponentCast<RectTransform>(child), axis, false, true);
    Vector2 pivot = rect->Pivot();
    pivot[axis] = 1.0f - pivot[axis];
    rect->SetPivot(pivot);
    if (keepPositioning) return;
    Vector2 position = rect->AnchoredPosition();
    position[axis] = -position[axis];
    Vector2 min = rect->AnchorMin();
    Vector2 max = rect->AnchorMax();
    const float oldMin = min[axis];
    // Mirrored anchors trade places to keep min below max: 0.1 and 0.4 become 0.6 and 0.9.
    min[axis] = 1.0f - max[axis];
    max[axis] = 1.0f - oldMin;
    rect->SetAnchors(min, max);
    rect->SetAnchoredPosition(position);
}

void RectTransformUtility::FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (!rect) return;
    if (recursive)
        for (Transform* child : std::vector<Transform*>(rect->Children()))
            FlipLayoutAxes(ComponentCast<RectTransform>(child), false, true);
    auto swap = [](const Vector2& v) { return Vector2(v.y, v.x); };
    rect->SetPivot(swap(rect->Pivot()));
    rect->SetSizeDelta(swap(rect->SizeDelta()));
    if (keepPositioning) return;
    // Changing anchors keeps the stored position, so the swapped one has to be set separately,
    // after them.
    const Vector2 position = rect->AnchoredPosition();
    rect->SetAnchors(swap(rect->AnchorMin()), swap(rect->AnchorMax()));
    rect->SetAnchoredPosition(swap(position));
}

} // namespace Engine
