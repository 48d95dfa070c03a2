// Ray: an origin and a unit direction (picking, casts, bounds tests).
#pragma once

#include "engine/math/Vector3.h"

namespace Engine {

class Ray {
public:
    // Points forward from the origin.
    constexpr Ray() = default;
    // The direction is normalised; a zero direction stays zero.
    Ray(const Vector3& origin, const Vector3& direction) : origin_(origin), direction_(direction.Normalized()) {}

    const Vector3& Origin() const { return origin_; }
    void SetOrigin(const Vector3& value) { origin_ = value; }
    const Vector3& Direction() const { return direction_; }
    void SetDirection(const Vector3& value) { direction_ = value.Normalized(); }

    Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

private:
    Vector3 origin_;
    Vector3 direction_ = Vector3::forward;
};

} // namespace Engine
