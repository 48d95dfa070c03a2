// Colliders: the shapes an object has in the physics world (boxes, spheres, capsules).
//
// A collider joins the world when it becomes active and enabled and leaves it when it is
// disabled or destroyed; leaving while touching something sends the exit callbacks at
// once. It belongs to the nearest Rigidbody on its own object or a parent (colliders on
// child objects move with the parent's body); without one it is a static collider that
// moves only when its transform does. Triggers (IsTrigger) report overlaps and never
// push. Sizes follow the object's scale: a box by the scale per axis, a sphere radius by
// the largest axis, a capsule radius by the larger of its two cross axes and its height
// by its own axis; negative sizes count as their magnitude.
//
// Shapes change through the setters, which update the world at once. The world syncs a
// collider when its transform moved or its layer changed (their change notices): a
// collider nobody moves costs nothing per step.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

#include <array>

namespace Engine {

namespace Json {
struct ReadContext;
}

class Rigidbody;

namespace PhysicsInternal {
struct ColliderProxy;
struct Access;
} // namespace PhysicsInternal

enum class ColliderShapeType { Box = 0, Sphere = 1, Capsule = 2 };

// A collider's shape in world space, the object's scale applied.
struct ColliderGeometry {
    ColliderShapeType type = ColliderShapeType::Box;
    // World centre of the shape.
    Vector3 center;
    // World rotation of the shape (the object's rotation).
    Quaternion rotation = Quaternion::identity;
    // Box: half the size on each local axis.
    Vector3 halfExtents;
    // Sphere and capsule radius.
    float radius = 0.0f;
    // Capsule: distance from the centre to the centre of either cap (0 for a ball).
    float halfHeight = 0.0f;
    // Capsule: the local axis it stands along (0 X, 1 Y, 2 Z).
    int direction = 1;

    // Capsule: the world unit vector of its axis.
    Vector3 Axis() const;
    // Capsule: the centres of its two caps.
    Vector3 PointA() const { return center - Axis() * halfHeight; }
    Vector3 PointB() const { return center + Axis() * halfHeight; }
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger; }
    // Switching the flag takes the collider out of the world and back in: touches end
    // (exit callbacks) and begin again at the next step.
    void SetIsTrigger(bool value);

    // World axis-aligned box around the shape; an empty box at the origin while the
    // collider is disabled or its object inactive.
    Bounds GetBounds() const;
    // The body the collider moves with, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // The point of the shape nearest to position; position itself when it is inside.
    Vector3 ClosestPoint(const Vector3& position) const;
    // The point of GetBounds() nearest to position.
    Vector3 ClosestPointOnBounds(const Vector3& position) const;
    // Casts a ray against this collider only (layers and trigger rules do not apply);
    // a ray that starts inside the shape does not hit it.
    bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const;

    // The shape in world space as the object stands now.
    virtual ColliderGeometry WorldGeometry() const = 0;

    BRIM_FIELDS(isTrigger)

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

protected:
    Collider() = default;
    // The numbers that define the shape; the world compares them to notice fields
    // written directly.
    using ShapeKey = std::array<float, 8>;
    virtual ShapeKey GetShapeKey() const = 0;
    // Setters call this so the world picks the new shape up at once.
    void NotifyShapeChanged();

private:
    friend struct PhysicsInternal::Access;

    bool isTrigger = false;
    PhysicsInternal::ColliderProxy* proxy_ = nullptr;
};

// A box of `size` around `center`, both in the object's local space.
class BoxCollider final : public Collider {
public:
    const Vector3& Center() const { return center; }
    const Vector3& Size() const { return size; }
    void SetCenter(const Vector3& value);
    void SetSize(const Vector3& value);

    ColliderGeometry WorldGeometry() const override;

    BRIM_FIELDS_DERIVED(Collider, center, size)
    // Content: centre and size within +-10 000 m on every axis.
    void CheckContent(Json::ReadContext& ctx);

protected:
    ShapeKey GetShapeKey() const override;

private:
    Vector3 center;
    Vector3 size{1, 1, 1};
};

class SphereCollider final : public Collider {
public:
    const Vector3& Center() const { return center; }
    float Radius() const { return radius; }
    void SetCenter(const Vector3& value);
    void SetRadius(float value);

    ColliderGeometry WorldGeometry() const override;

    BRIM_FIELDS_DERIVED(Collider, center, radius)
    // Content: centre within +-10 000 m, radius 0 .. 10 000 m.
    void CheckContent(Json::ReadContext& ctx);

protected:
    ShapeKey GetShapeKey() const override;

private:
    Vector3 center;
    float radius = 0.5f;
};

// A capsule of total `height` (caps included; never less than two radii) along the local
// axis `direction` (0 X, 1 Y, 2 Z).
class CapsuleCollider final : public Collider {
public:
    const Vector3& Center() const { return center; }
    float Radius() const { return radius; }
    float Height() const { return height; }
    int Direction() const { return direction; }
    void SetCenter(const Vector3& value);
    void SetRadius(float value);
    void SetHeight(float value);
    void SetDirection(int value);

    ColliderGeometry WorldGeometry() const override;

    BRIM_FIELDS_DERIVED(Collider, center, radius, height, direction)
    // Content: centre within +-10 000 m, radius and height 0 .. 10 000 m.
    void CheckContent(Json::ReadContext& ctx);

protected:
    ShapeKey GetShapeKey() const override;

private:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};

} // namespace Engine
