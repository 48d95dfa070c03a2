// Vectors: the out-of-line parts (springs, spherical moves, text forms).
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/math/VectorInt.h"

#include "engine/math/internal/Format.h"

namespace Engine {
namespace {

// The spring decay for one step (polynomial fit of exp(-omega * dt)).
float SpringDecay(float omega, float deltaTime)
{
    // The product has no unit, so only the step's size against the spring's time matters. With
    // omega 20 and a 0.1 s step, x is 2 and the result is 1 / 6.8 = 0.147, near exp(-2) = 0.135.
    const float x = omega * deltaTime;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

// Any unit vector perpendicular to the unit vector v.
Vector3 AnyPerpendicular(const Vector3& v)
{
    Vector3 axis = Vector3::Cross(v, Vector3::right);
    // A v along X has no cross product with right, so up is used there: for v = right the result
    // is forward.
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(v, Vector3::up);
    return axis.Normalized();
}

// One critically damped spring step, shared by Vector2 and Vector3. target is taken by value
// because the speed limit moves it; velocity is read and rewritten, so the caller must keep it
// between calls.
template <class V>
V SmoothDampVector(const V& current, V target, V& velocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // A zero or negative time would make omega infinite or negative; this floor caps it at 20000.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = SpringDecay(omega, deltaTime);
    const V originalTarget = target;
    // Limits the pull of a distant target: with maxSpeed 10 and smoothTime 0.5, one 20 away acts
    // as if it were 5 away.
    const V change = V::ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    // Needs the incoming velocity, so it must come before the velocity update.
    const V temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    V output = target + (change + temp) * decay;
    // Never overshoot: once past the target, stop on it at rest.
    if (V::Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = V();
    }
    return output;
}

} // namespace

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    return SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    return SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t)
{
    const float aLength = a.Magnitude();
    const float bLength = b.Magnitude();
    // A near-zero vector has no usable direction to turn from or to, so the blend is linear.
    if (aLength < 1e-5f || bLength < 1e-5f) return LerpUnclamped(a, b, t);
    const Vector3 aDir = a / aLength;
    const Vector3 bDir = b / bLength;
    // Rounding can push the dot product just past 1, where acos gives NaN.
    const float angle = std::acos(Mathf::Clamp(Dot(aDir, bDir), -1.0f, 1.0f));
    if (angle < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 axis = Cross(aDir, bDir);
    // Opposite directions have no single turning plane, so one is picked.
    if (axis.SqrMagnitude() < 1e-12f) axis = AnyPerpendicular(aDir);
    const Vector3 direction = Quaternion::AngleAxis(angle * t * Mathf::Rad2Deg, axis) * aDir;
    return direction * Mathf::LerpUnclamped(aLength, bLength, t);
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta)
{
    const float currentLength = current.Magnitude();
    const float targetLength = target.Magnitude();
    if (currentLength < 1e-5f || targetLength < 1e-5f) return MoveTowards(current, target, maxMagnitudeDelta);
    const Vector3 currentDir = current / currentLength;
    const Vector3 targetDir = target / targetLength;
    const float length = Mathf::MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
    const float angle = std::acos(Mathf::Clamp(Dot(currentDir, targetDir), -1.0f, 1.0f));
    // Within reach the target direction itself is used, so repeated calls settle on it.
    if (angle <= maxRadiansDelta) return targetDir * length;
    // A negative step turns away, but no further than pointing straight away.
    const float step = Mathf::Max(maxRadiansDelta, angle - Mathf::PI);
    // For an angle of 2 and a maxRadiansDelta of -3, step is 2 - 3.14 = -1.14, which turns the
    // direction exactly opposite to target.
    Vector3 axis = Cross(currentDir, targetDir);
    if (axis.SqrMagnitude() < 1e-12f) axis = AnyPerpendicular(currentDir);
    return (Quaternion::AngleAxis(step * Mathf::Rad2Deg, axis) * currentDir) * length;
}

std::string Vector2::ToString() const { return MathInternal::FixedTuple("(", {x, y}, 2); }
std::string Vector3::ToString() const { return MathInternal::FixedTuple("(", {x, y, z}, 2); }
std::string Vector4::ToString() const { return MathInternal::FixedTuple("(", {x, y, z, w}, 2); }
std::string Vector2Int::ToString() const { return MathInternal::IntTuple("(", {x, y}); }
std::string Vector3Int::ToString() const { return MathInternal::IntTuple("(", {x, y, z}); }

} // namespace Engine
