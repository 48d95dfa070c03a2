// Rigid bodies: objects the physics world moves (dynamic) or that push others as their
// transform moves (kinematic).
//
// A body gathers the colliders of its object and of its children that have no nearer
// body of their own; its mass is spread over their volumes for the centre of mass and
// the inertia (products of inertia are left out). Each physics step applies, in order:
// the forces and impulses added since the last step, gravity (useGravity), drag
// (velocity x max(0, 1 - drag x dt)), the solver and the motion; then the body's
// transform takes the new pose. Forces added with AddForce/AddTorque act at the next
// step, so Velocity() reads the old value until then.
//
// Force modes, for a step of dt seconds: Force changes velocity by F / mass x dt,
// Acceleration by F x dt, Impulse by F / mass, VelocityChange by F; torques alike with
// the inertia in place of the mass. Angular speed is capped at maxAngularVelocity.
//
// Constraints freeze position and rotation along the world axes. A kinematic body is
// never moved by forces or contacts: it goes where its transform, MovePosition or
// MoveRotation put it, and pushes dynamic bodies on the way. Fields may be written
// directly (the world notices at its next step or at Physics::SyncTransforms) or through
// the setters, which apply at once.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

namespace PhysicsInternal {
struct BodyProxy;
struct Access;
} // namespace PhysicsInternal

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a)
{
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
// True when every flag of `flags` is set in `value`.
constexpr bool HasConstraint(RigidbodyConstraints value, RigidbodyConstraints flags)
{
    return (static_cast<int>(value) & static_cast<int>(flags)) == static_cast<int>(flags);
}

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Kept and copied; the world steps at the fixed rate and does not interpolate poses.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };
// Kept and copied; every body is stepped with discrete contacts.
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    // --- serialized settings ---
    // Kilograms; kept within [1e-7, 1e9].
    float mass = 1.0f;
    // Linear and angular drag per second (>= 0).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    // When false the body's colliders neither collide nor trigger (queries still see them).
    bool detectCollisions = true;
    // Radians per second.
    float maxAngularVelocity = 7.0f;
    // Below this kinetic energy per unit mass the body may fall asleep.
    float sleepThreshold = 0.005f;

    BRIM_FIELDS(mass, drag, angularDrag, useGravity, isKinematic, constraints, interpolation, collisionDetectionMode,
                detectCollisions, maxAngularVelocity, sleepThreshold)

    float Mass() const { return mass; }
    void SetMass(float value);
    float Drag() const { return drag; }
    void SetDrag(float value) { drag = value; }
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float value) { angularDrag = value; }
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool value);
    bool IsKinematic() const { return isKinematic; }
    void SetIsKinematic(bool value);
    RigidbodyConstraints Constraints() const { return constraints; }
    void SetConstraints(RigidbodyConstraints value);
    bool DetectCollisions() const { return detectCollisions; }
    void SetDetectCollisions(bool value);

    // --- state ---
    // Metres per second, world space.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& value);
    // Radians per second, world space.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& value);
    // The body's pose (its transform's world pose). Setting it moves body and transform at once.
    Vector3 Position() const;
    void SetPosition(const Vector3& value);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& value);
    // Moves the body at the next step: a kinematic body travels there (pushing what is in
    // the way), a dynamic one is placed there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddForce(Vector3(x, y, z), mode); }
    // Force in the body's local axes.
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // A force at a world point: the force plus the torque it makes about the centre of mass.
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddTorque(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddTorque(Vector3(x, y, z), mode); }
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    void WakeUp();
    // Stops the body and lets it sleep until something touches or moves it.
    void Sleep();
    bool IsSleeping() const;

    // The centre of mass in the object's local space, and in the world.
    Vector3 CenterOfMass() const;
    Vector3 WorldCenterOfMass() const;
    // The diagonal of the inertia tensor about the centre of mass (kg m^2).
    Vector3 InertiaTensor() const;
    // Velocity of the body at a world point (linear plus the rotation's share).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    friend struct PhysicsInternal::Access;

    PhysicsInternal::BodyProxy* proxy_ = nullptr;
    // Velocities while the body is out of the world.
    Vector3 velocity_;
    Vector3 angularVelocity_;
};

} // namespace Engine
