// Bounds: axis-aligned box given by centre and extents (half the size): culling, triggers,
// spawn areas. Contains and Intersects include the faces. == compares centre and extents
// approximately.
#pragma once

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

#include <string>

namespace Engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 Size() const { return extents * 2.0f; }
    void SetSize(const Vector3& value) { extents = value * 0.5f; }
    constexpr Vector3 Min() const { return center - extents; }
    void SetMin(const Vector3& value) { SetMinMax(value, Max()); }
    constexpr Vector3 Max() const { return center + extents; }
    void SetMax(const Vector3& value) { SetMinMax(Min(), value); }
    void SetMinMax(const Vector3& min, const Vector3& max)
    {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    // Grows to include point / other.
    void Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point)); }
    void Encapsulate(const Bounds& other)
    {
        Encapsulate(other.center - other.extents);
        Encapsulate(other.center + other.extents);
    }
    // Grows the size by amount on every axis (half on each side).
    void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    constexpr bool Contains(const Vector3& p) const
    {
        const Vector3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& other) const
    {
        const Vector3 lo = Min(), hi = Max(), olo = other.Min(), ohi = other.Max();
        return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
    }
    // The point of the box nearest to point (point itself when inside).
    constexpr Vector3 ClosestPoint(const Vector3& point) const { return Vector3::Min(Vector3::Max(point, Min()), Max()); }
    // Squared distance from point to the box; 0 inside.
    constexpr float SqrDistance(const Vector3& point) const { return (point - ClosestPoint(point)).SqrMagnitude(); }

    bool IntersectRay(const Ray& ray) const
    {
        float distance;
        return IntersectRay(ray, distance);
    }
    // distance is where the ray enters the box; negative when the origin is already inside.
    bool IntersectRay(const Ray& ray, float& distance) const;

    // "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)".
    std::string ToString() const;

    friend constexpr bool operator==(const Bounds& a, const Bounds& b)
    {
        return a.center == b.center && a.extents == b.extents;
    }
};

} // namespace Engine
