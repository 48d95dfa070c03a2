/*
 * Connects a rigid body's settings and motion calls to the Bullet body held behind proxy_, which
 * exists only while the body is in the physics world. With a proxy, velocities are read from and
 * written to Bullet, and forces are queued on the proxy for the next step. Without one, velocities
 * live in local fields, moves go straight to the transform, and forces are dropped. Calls that
 * write motion ignore non-finite input, and velocity and force calls also ignore kinematic bodies.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/content/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/Geometry.h"
#include "engine/physics/internal/World.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace Engine {

BRIM_COMPONENT(Rigidbody, "Engine")

using PhysicsInternal::BodyProxy;
using PhysicsInternal::FromBt;
using PhysicsInternal::IsFinite;
using PhysicsInternal::ToBt;
using PhysicsInternal::World;

namespace {

// Tells the world that a setting changed, so a setter must write its field before calling this.
// Without a world it does nothing, and the field simply keeps the new value.
void Changed(Rigidbody& rb)
{
    if (World* w = World::Get()) w->BodySettingsChanged(rb);
}

} // namespace

Rigidbody::~Rigidbody()
{
    // A body can be destroyed while it still holds a proxy. World::Get() may return null, so
    // removal is skipped once there is no world.
    if (proxy_)
        if (World* w = World::Get()) w->RemoveBody(*this);
}

void Rigidbody::OnEnable()
{
    // This is the one place here that calls World::Ensure(), and only while the world is
    // accepting. The other methods use Get() and do nothing when it returns null.
    if (World::Accepting()) World::Ensure().AddBody(*this);
}

void Rigidbody::OnDisable()
{
    if (proxy_)
        if (World* w = World::Get()) w->RemoveBody(*this);
}

void Rigidbody::OnTransformParentChanged()
{
    if (proxy_)
        if (World* w = World::Get()) w->BodyMoved(*this);
}

void Rigidbody::SetMass(float value)
{
    mass = value;
    Changed(*this);
}

// Writes only the field and, unlike the mass, kinematic, constraint and collision setters, does
// not call Changed.
void Rigidbody::SetUseGravity(bool value) { useGravity = value; }

void Rigidbody::SetIsKinematic(bool value)
{
    isKinematic = value;
    Changed(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints value)
{
    constraints = value;
    Changed(*this);
}

void Rigidbody::SetDetectCollisions(bool value)
{
    detectCollisions = value;
    Changed(*this);
}

Vector3 Rigidbody::Velocity() const { return proxy_ ? FromBt(proxy_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vector3& value)
{
    if (!IsFinite(value)) return;
    if (!proxy_) {
        velocity_ = value;
        return;
    }
    if (proxy_->kinematic) return;
    btRigidBody& body = *proxy_->body;
    // Multiplying by the linear factor scales each world axis, so an axis whose factor is 0 gets
    // no velocity.
    body.setLinearVelocity(ToBt(value) * body.getLinearFactor());
    // Bullet does not wake a sleeping body when its velocity is set, so without this the new value
    // would have no effect until something else woke it.
    body.activate(true);
}

Vector3 Rigidbody::AngularVelocity() const
{
    return proxy_ ? FromBt(proxy_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& value)
{
    if (!IsFinite(value)) return;
    if (!proxy_) {
        angularVelocity_ = value;
        return;
    }
    if (proxy_->kinematic) return;
    btRigidBody& body = *proxy_->body;
    Vector3 w = value;
    const float maxW = std::max(0.0f, maxAngularVelocity);
    // Shortens the vector but keeps its axis: with a maximum of 7, (0, 10, 0) has squared length
    // 100 > 49 and becomes (0, 7, 0). A negative maximum counts as 0.
    if (w.SqrMagnitude() > maxW * maxW) w = w.Normalized() * maxW;
    body.setAngularVelocity(ToBt(w) * body.getAngularFactor());
    body.activate(true);
}

Vector3 Rigidbody::Position() const { return GetTransform()->Position(); }

void Rigidbody::SetPosition(const Vector3& value)
{
    if (!IsFinite(value)) return;
    // The transform is written first because BodyMoved receives only the body, not the new pose.
    GetTransform()->SetPosition(value);
    if (proxy_)
        if (World* w = World::Get()) w->BodyMoved(*this);
}

Quaternion Rigidbody::Rotation() const { return GetTransform()->Rotation(); }

void Rigidbody::SetRotation(const Quaternion& value)
{
    if (!IsFinite(value)) return;
    GetTransform()->SetRotation(value);
    if (proxy_)
        if (World* w = World::Get()) w->BodyMoved(*this);
}

void Rigidbody::MovePosition(const Vector3& position)
{
    if (!IsFinite(position)) return;
    if (!proxy_) {
        GetTransform()->SetPosition(position);
        return;
    }
    // Only one target is held, so a second call before the step replaces the first.
    proxy_->hasMovePosition = true;
    proxy_->movePosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation)
{
    if (!IsFinite(rotation)) return;
    if (!proxy_) {
        GetTransform()->SetRotation(rotation);
        return;
    }
    proxy_->hasMoveRotation = true;
    proxy_->moveRotation = rotation.Normalized();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode)
{
    if (!proxy_ || proxy_->kinematic || !IsFinite(force)) return;
    // Uses the proxy's mass rather than the public field. With mass 2, a Force of 10 adds 5 to the
    // rate, which the step scales by its duration, while an Impulse of 10 adds 5 to the delta,
    // applied whole.
    const float invMass = 1.0f / proxy_->mass;
    switch (mode) {
    case ForceMode::Force: proxy_->linearRate += force * invMass; break;
    case ForceMode::Acceleration: proxy_->linearRate += force; break;
    case ForceMode::Impulse: proxy_->linearDelta += force * invMass; break;
    case ForceMode::VelocityChange: proxy_->linearDelta += force; break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(Rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode)
{
    // Checked up front, since AddForce would otherwise accept the push while AddTorque rejected
    // the non-finite torque, leaving half the effect.
    if (!IsFinite(position)) return;
    AddForce(force, mode);
    // The torque is lever arm cross force: a force (0, 0, 1) applied one unit along +x from the
    // centre of mass gives (0, -1, 0).
    AddTorque(Vector3::Cross(position - WorldCenterOfMass(), force), mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode)
{
    if (!proxy_ || proxy_->kinematic || !IsFinite(torque)) return;
    btRigidBody& body = *proxy_->body;
    // Rebuilds the world-space inverse inertia from the body's current orientation, so the product
    // below does not use a stale one.
    body.updateInertiaTensor();
    const Vector3 scaled = FromBt(body.getInvInertiaTensorWorld() * ToBt(torque));
    switch (mode) {
    case ForceMode::Force: proxy_->angularRate += scaled; break;
    case ForceMode::Acceleration: proxy_->angularRate += torque; break;
    case ForceMode::Impulse: proxy_->angularDelta += scaled; break;
    case ForceMode::VelocityChange: proxy_->angularDelta += torque; break;
    }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(Rotation() * torque, mode); }

void Rigidbody::WakeUp()
{
    if (proxy_ && !proxy_->kinematic) proxy_->body->activate(true);
}

void Rigidbody::Sleep()
{
    if (!proxy_ || proxy_->kinematic) return;
    btRigidBody& body = *proxy_->body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
    // Queued forces are dropped too, otherwise they would set the body moving again at the next
    // step.
    proxy_->linearRate = proxy_->linearDelta = proxy_->angularRate = proxy_->angularDelta = Vector3::zero;
}

bool Rigidbody::IsSleeping() const
{
    if (!proxy_) return true;
    return proxy_->body->getActivationState() == ISLAND_SLEEPING;
}

Vector3 Rigidbody::CenterOfMass() const { return proxy_ ? proxy_->com : Vector3::zero; }

Vector3 Rigidbody::WorldCenterOfMass() const
{
    const Transform* t = GetTransform();
    return t->Position() + t->Rotation() * CenterOfMass();
}

Vector3 Rigidbody::InertiaTensor() const { return proxy_ ? proxy_->inertia : Vector3(1, 1, 1); }

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const
{
    // Adds spin cross offset to the linear part: a spin of (0, 2, 0) at offset (1, 0, 0)
    // contributes (0, 0, -2).
    return Velocity() + Vector3::Cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

} // namespace Engine
