// Exact shape geometry for the queries: closest points, rays and sphere sweeps against
// boxes, spheres and capsules, and the distance tests of the overlaps. Capsule casts and
// the box/capsule overlaps that have no short closed form use Bullet's convex algorithms
// (GJK and conservative advancement) on temporary shapes.
#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"

#include <cmath>

namespace Engine::PhysicsInternal {

// True when every component is finite. Inline: every cast and body sync checks its
// vectors, projectiles hundreds of times a frame.
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

Vector3 ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p);
// Squared distance between segments p1-q1 and p2-q2.
float SqrDistanceSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2);

// The shape's point nearest to p; p itself when inside or on the surface.
Vector3 ClosestPoint(const ColliderGeometry& g, const Vector3& p);
// Inside or on the surface.
bool Contains(const ColliderGeometry& g, const Vector3& p);
Bounds WorldBounds(const ColliderGeometry& g);
// Volume in cubic metres (used to spread a body's mass).
float Volume(const ColliderGeometry& g);
// Diagonal inertia of the shape about its centre in its own axes, for `mass`.
Vector3 LocalInertia(const ColliderGeometry& g, float mass);

// Ray from `origin` along unit `direction`, up to maxDistance. False when the origin is
// inside the shape. Fills the distance and the outward surface normal.
bool RaycastShape(const ColliderGeometry& g, const Vector3& origin, const Vector3& direction, float maxDistance,
                  float& distance, Vector3& normal);

// Sphere of `radius` swept from `origin` along unit `direction`; the caller makes sure it
// does not overlap the shape at the start. Fills the distance travelled at first touch.
bool SphereSweepShape(const ColliderGeometry& g, const Vector3& origin, float radius, const Vector3& direction,
                      float maxDistance, float& distance);

// Overlap tests (touching counts).
bool OverlapsSphere(const ColliderGeometry& g, const Vector3& center, float radius);
bool OverlapsCapsule(const ColliderGeometry& g, const Vector3& a, const Vector3& b, float radius);
bool OverlapsBox(const ColliderGeometry& g, const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation);

// Capsule (caps at a and b, radius) swept along unit direction; no overlap at the start
// assumed. Fills distance, the contact point and the normal facing the capsule.
bool CapsuleSweepShape(const ColliderGeometry& g, const Vector3& a, const Vector3& b, float radius,
                       const Vector3& direction, float maxDistance, float& distance, Vector3& point, Vector3& normal);

} // namespace Engine::PhysicsInternal
