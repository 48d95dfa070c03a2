// Plane: the points p with Dot(normal, p) + distance == 0 (ground picks, side tests).
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace Engine {

struct Plane {
    Vector3 normal;          // unit length when made by the constructors
    float distance = 0.0f;   // signed distance from the origin along -normal

    constexpr Plane() = default;
    Plane(const Vector3& inNormal, float d) : normal(inNormal.Normalized()), distance(d) {}
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(inNormal.Normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
    // Through three points; the normal follows the left-handed winding a -> b -> c.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : normal(Vector3::Cross(b - a, c - a).Normalized()), distance(-Vector3::Dot(normal, a)) {}

    Plane Flipped() const { Plane p; p.normal = -normal; p.distance = -distance; return p; }
    void Flip() { *this = Flipped(); }
    void Translate(const Vector3& translation) { distance += Vector3::Dot(normal, translation); }

    float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }
    // True on the side the normal points to.
    bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    bool SameSide(const Vector3& a, const Vector3& b) const
    {
        const float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
        return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
    }
    Vector3 ClosestPointOnPlane(const Vector3& point) const { return point - normal * GetDistanceToPoint(point); }

    // enter is the distance along the ray to the plane; true only when that lies ahead.
    // A ray parallel to the plane gives false with enter 0; one pointing away gives false with a
    // negative enter.
    bool Raycast(const Ray& ray, float& enter) const
    {
        const float along = Vector3::Dot(ray.Direction(), normal);
        const float toPlane = -Vector3::Dot(ray.Origin(), normal) - distance;
        if (Mathf::Approximately(along, 0.0f)) {
            enter = 0.0f;
            return false;
        }
        enter = toPlane / along;
        return enter > 0.0f;
    }
};

} // namespace Engine
