// Bounds: ray test and text form.
#include "engine/math/Bounds.h"

#include "engine/math/Mathf.h"

namespace Engine {

bool Bounds::IntersectRay(const Ray& ray, float& distance) const
{
    // Slab test: intersect the ray's parameter range with each axis' [min, max] band.
    const Vector3 lo = Min(), hi = Max();
    const Vector3& o = ray.Origin();
    const Vector3& d = ray.Direction();
    float enter = Mathf::NegativeInfinity;
    float exit = Mathf::Infinity;
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) {
                distance = 0.0f;
                return false;
            }
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) {
            const float t = t0;
            t0 = t1;
            t1 = t;
        }
        enter = Mathf::Max(enter, t0);
        exit = Mathf::Min(exit, t1);
    }
    if (enter > exit || exit < 0.0f) {
        distance = 0.0f;
        return false;
    }
    // A zero direction inside the box never crosses a face: report the origin itself.
    distance = enter == Mathf::NegativeInfinity ? 0.0f : enter;
    return true;
}

std::string Bounds::ToString() const
{
    std::string text("Center: ");
    text += center.ToString();
    text += ", Extents: ";
    text += extents.ToString();
    return text;
}

} // namespace Engine
