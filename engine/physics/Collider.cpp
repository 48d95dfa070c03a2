/*
 * Turns a collider's local numbers and its object's transform into a world-space ColliderGeometry,
 * and tells the physics world when that shape changes. Geometry is not cached here: the
 * closest-point, ray and bounds queries rebuild it when called, so they follow the transform
 * without waiting for a step. proxy_ marks membership in the world: enabling adds the collider,
 * and the later notices (shape, parent, disable, destruction) are sent only while proxy_ is set.
 */
#include "engine/physics/Collider.h"

#include "engine/content/Json.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Geometry.h"
#include "engine/physics/internal/World.h"

#include <algorithm>
#include <cmath>

namespace Engine {

BRIM_TYPE(Collider, "Engine")
BRIM_COMPONENT(BoxCollider, "Engine", .Base<Collider>())
BRIM_COMPONENT(SphereCollider, "Engine", .Base<Collider>())
BRIM_COMPONENT(CapsuleCollider, "Engine", .Base<Collider>())

using PhysicsInternal::World;

// Shapes from content: numbers beyond the limit would break the physics world and the
// navigation bake, so they are refused by name and the class default is used.
void BoxCollider::CheckContent(Json::ReadContext& ctx)
{
    Json::KeepWithin(ctx, "center", center, Json::MaxContentExtent, Vector3::zero);
    Json::KeepWithin(ctx, "size", size, Json::MaxContentExtent, Vector3::one);
}

void SphereCollider::CheckContent(Json::ReadContext& ctx)
{
    Json::KeepWithin(ctx, "center", center, Json::MaxContentExtent, Vector3::zero);
    Json::KeepWithin(ctx, "radius", radius, 0.0f, Json::MaxContentExtent, 0.5f);
}

// The fallbacks repeat the member initialisers in the header (0.5 and 2), so change both together.
// Only content is held to these ranges; the setters store what they are given.
void CapsuleCollider::CheckContent(Json::ReadContext& ctx)
{
    Json::KeepWithin(ctx, "center", center, Json::MaxContentExtent, Vector3::zero);
    Json::KeepWithin(ctx, "radius", radius, 0.0f, Json::MaxContentExtent, 0.5f);
    Json::KeepWithin(ctx, "height", height, 0.0f, Json::MaxContentExtent, 2.0f);
}

namespace {

Vector3 Abs(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// Fills in what the three shapes share. Type and sizes keep their defaults until the calling
// WorldGeometry sets them.
ColliderGeometry Placed(const Transform& t, const Vector3& center)
{
    ColliderGeometry g;
    g.center = t.TransformPoint(center);
    g.rotation = t.Rotation();
    return g;
}

} // namespace

// ---------------------------------------------------------------- Collider

Collider::~Collider()
{
    // Normally gone with OnDisable; a collider freed without it must not stay behind.
    if (proxy_)
        if (World* w = World::Get()) w->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool value)
{
    if (isTrigger == value) return;
    isTrigger = value;
    if (!proxy_) return;
    if (World* w = World::Get()) {
        w->RemoveCollider(*this);
        // An inactive collider, or a world that is not accepting, leaves the collider out after
        // the removal; a later OnEnable can add it again.
        if (IsActiveAndEnabled() && World::Accepting()) w->AddCollider(*this);
    }
}

Bounds Collider::GetBounds() const
{
    if (!IsActiveAndEnabled()) return Bounds();
    return PhysicsInternal::WorldBounds(WorldGeometry());
}

Rigidbody* Collider::AttachedRigidbody() const
{
    // The body is found through the proxy, so a collider outside the world reports null even when
    // its own object has a Rigidbody.
    if (!proxy_ || !proxy_->body) return nullptr;
    return proxy_->body->handle.Get();
}

// Unlike GetBounds, this does not look at the active state: a disabled collider still answers from
// its present transform.
Vector3 Collider::ClosestPoint(const Vector3& position) const
{
    return PhysicsInternal::ClosestPoint(WorldGeometry(), position);
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& position) const { return GetBounds().ClosestPoint(position); }

bool Collider::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const
{
    // Written as a negated comparison so that a NaN distance is refused too. The length test
    // rejects a zero direction; a unit direction gives 1 and passes.
    if (!(maxDistance >= 0.0f) || ray.Direction().SqrMagnitude() < 0.5f) return false;
    float distance;
    Vector3 normal;
    // On a miss hitInfo keeps what the caller had in it.
    if (!PhysicsInternal::RaycastShape(WorldGeometry(), ray.Origin(), ray.Direction(), maxDistance, distance, normal))
        return false;
    hitInfo.point = ray.GetPoint(distance);
    hitInfo.normal = normal;
    hitInfo.distance = distance;
    hitInfo.collider = const_cast<Collider*>(this);
    hitInfo.rigidbody = AttachedRigidbody();
    // With a body this is the body's transform, which may belong to a parent of the collider's
    // object.
    hitInfo.transform = hitInfo.rigidbody ? hitInfo.rigidbody->GetTransform() : GetTransform();
    return true;
}

void Collider::OnEnable()
{
    if (World::Accepting()) World::Ensure().AddCollider(*this);
}

void Collider::OnDisable()
{
    if (proxy_)
        if (World* w = World::Get()) w->RemoveCollider(*this);
}

void Collider::OnTransformParentChanged()
{
    if (proxy_)
        if (World* w = World::Get()) w->ColliderParentChanged(*this);
}

// Outside the world there is nothing to update, because WorldGeometry reads the fields afresh.
void Collider::NotifyShapeChanged()
{
    if (proxy_)
        if (World* w = World::Get()) w->ColliderChanged(*this);
}

// ---------------------------------------------------------------- BoxCollider

void BoxCollider::SetCenter(const Vector3& value)
{
    center = value;
    NotifyShapeChanged();
}

void BoxCollider::SetSize(const Vector3& value)
{
    size = value;
    NotifyShapeChanged();
}

ColliderGeometry BoxCollider::WorldGeometry() const
{
    const Transform& t = *GetTransform();
    ColliderGeometry g = Placed(t, center);
    g.type = ColliderShapeType::Box;
    // The magnitude is taken after scaling, so mirrored objects work: size (2, -4, 1) under scale
    // (1, 1, -3) gives half extents (1, 2, 1.5).
    g.halfExtents = Abs(Vector3::Scale(size, t.LossyScale())) * 0.5f;
    return g;
}

// Unused slots hold a constant 0, so they never make two keys differ.
Collider::ShapeKey BoxCollider::GetShapeKey() const { return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0}; }

// ---------------------------------------------------------------- SphereCollider

void SphereCollider::SetCenter(const Vector3& value)
{
    center = value;
    NotifyShapeChanged();
}

void SphereCollider::SetRadius(float value)
{
    radius = value;
    NotifyShapeChanged();
}

ColliderGeometry SphereCollider::WorldGeometry() const
{
    const Transform& t = *GetTransform();
    ColliderGeometry g = Placed(t, center);
    g.type = ColliderShapeType::Sphere;
    const Vector3 s = Abs(t.LossyScale());
    // The shape must stay a sphere, so one factor serves all axes: radius 0.5 under scale (1, 3,
    // 2) gives 1.5.
    g.radius = std::fabs(radius) * std::max({s.x, s.y, s.z});
    return g;
}

Collider::ShapeKey SphereCollider::GetShapeKey() const { return {center.x, center.y, center.z, radius, 0, 0, 0, 0}; }

// ---------------------------------------------------------------- CapsuleCollider

void CapsuleCollider::SetCenter(const Vector3& value)
{
    center = value;
    NotifyShapeChanged();
}

void CapsuleCollider::SetRadius(float value)
{
    radius = value;
    NotifyShapeChanged();
}

void CapsuleCollider::SetHeight(float value)
{
    height = value;
    NotifyShapeChanged();
}

void CapsuleCollider::SetDirection(int value)
{
    direction = value;
    NotifyShapeChanged();
}

ColliderGeometry CapsuleCollider::WorldGeometry() const
{
    const Transform& t = *GetTransform();
    ColliderGeometry g = Placed(t, center);
    g.type = ColliderShapeType::Capsule;
    // Clamped because it indexes the scale below; a stored 7 acts as 2.
    g.direction = std::clamp(direction, 0, 2);
    const Vector3 s = Abs(t.LossyScale());
    // a is the capsule's own axis, b and c the cross axes: direction 1 gives 1, 2 and 0.
    const int a = g.direction, b = (a + 1) % 3, c = (a + 2) % 3;
    g.radius = std::fabs(radius) * std::max(s[b], s[c]);
    const float total = std::fabs(height) * s[a];
    // The caps are part of the height, so the radius comes off. Radius 0.5 and height 2 give 0.5
    // at scale 1; under scale (3, 1, 1) the radius is 1.5, 1 - 1.5 is negative, and the capsule
    // becomes a ball.
    g.halfHeight = std::max(0.0f, total * 0.5f - g.radius);
    return g;
}

Collider::ShapeKey CapsuleCollider::GetShapeKey() const
{
    return {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0, 0};
}

} // namespace Engine
