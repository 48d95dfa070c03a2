// Conversions between the engine's maths types and Bullet's (both single precision).
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace Engine::PhysicsInternal {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
// Both sides take the components in x, y, z, w order, so no reordering is needed.
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const Vector3& position, const Quaternion& rotation)
{
    // Bullet's constructor takes the rotation first, the reverse of this function's parameters.
    return btTransform(ToBt(rotation), ToBt(position));
}
// Bullet vectors carry a fourth, padding component, which is dropped here.
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }

} // namespace Engine::PhysicsInternal
