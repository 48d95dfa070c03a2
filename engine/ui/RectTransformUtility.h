// Conversions between screen points and UI rectangles.
//
// A null camera means screen overlay: screen points are world points on the z = 0
// plane. With a camera, a screen point is the camera ray through it, met with the
// rectangle's plane.
#pragma once

#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    // The ray of a screen point: the camera's, or (no camera) from 100 units in front
    // of the screen along +z.
    static Ray ScreenPointToRay(const Camera* camera, const Vector2& screenPoint);
    // False when the ray misses the rectangle's plane (parallel, or the plane behind).
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
    // The point in the rectangle's own space (origin at its pivot); false as above.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    // Pixels; with no camera the world x, y.
    static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                             const Camera* camera = nullptr);
    // Mirrors pivot (and, unless keepPositioning, anchors and position) along an axis
    // (0 horizontal, 1 vertical), optionally for every rectangle below.
    static void FlipLayoutOnAxis(RectTransform* rect, int axis, bool keepPositioning, bool recursive);
    // Swaps the x and y of pivot, size (and, unless keepPositioning, anchors and position).
    static void FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
};

} // namespace Engine
