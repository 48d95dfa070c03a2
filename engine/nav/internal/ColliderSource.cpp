// The built-in bake input: the colliders of the physics module.
#include "engine/nav/internal/NavWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/physics/Collider.h"

namespace Engine::detail {

void AddColliderGeometry(GameObject* root, NavMeshGeometry& geometry)
{
    if (!root) return;
    for (Collider* collider : root->GetComponentsInChildren<Collider>(false)) {
        if (!collider->IsActiveAndEnabled() || collider->IsTrigger()) continue;
        GameObject* object = collider->GetGameObject();
        if (!geometry.Includes(object)) continue;
        const int area = geometry.AreaFor(object);
        if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
            // The full matrix, so skewed boxes under scaled, rotated parents keep their shape.
            geometry.AddBox(object->GetTransform()->LocalToWorldMatrix(), box->center, box->size, area);
            continue;
        }
        const ColliderGeometry shape = collider->WorldGeometry();
        if (shape.type == ColliderShapeType::Sphere)
            geometry.AddSphere(shape.center, shape.radius, area);
        else if (shape.type == ColliderShapeType::Capsule)
            geometry.AddCapsule(shape.PointA(), shape.PointB(), shape.radius, area);
    }
}

std::vector<ColliderOutline> CollectColliderOutlines()
{
    std::vector<ColliderOutline> out;
    for (Collider* collider : FindObjectsOfType<Collider>()) {
        if (!collider->IsActiveAndEnabled()) continue;
        ColliderOutline outline;
        outline.trigger = collider->IsTrigger();
        if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
            outline.kind = ColliderOutline::Kind::Box;
            const Matrix4x4& m = collider->GetTransform()->LocalToWorldMatrix();
            const Vector3 h = box->size * 0.5f;
            for (int i = 0; i < 8; ++i)
                outline.corners[i] = m.MultiplyPoint3x4(box->center + Vector3((i & 1) ? h.x : -h.x,
                                                                              (i & 2) ? h.y : -h.y,
                                                                              (i & 4) ? h.z : -h.z));
        } else {
            const ColliderGeometry shape = collider->WorldGeometry();
            outline.radius = shape.radius;
            if (shape.type == ColliderShapeType::Sphere) {
                outline.kind = ColliderOutline::Kind::Sphere;
                outline.a = outline.b = shape.center;
            } else {
                outline.kind = ColliderOutline::Kind::Capsule;
                outline.a = shape.PointA();
                outline.b = shape.PointB();
            }
        }
        out.push_back(outline);
    }
    return out;
}

} // namespace Engine::detail
