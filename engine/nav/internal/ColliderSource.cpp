// The built-in bake input: the colliders of the physics module.
#include "engine/nav/internal/NavWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshModifier.h"
#include "engine/physics/Collider.h"

namespace Engine {

namespace {

// The area a modifier of the object itself gives, or -1.
int OwnModifierArea(const GameObject* object)
{
    for (const NavMeshModifier* modifier : object->GetComponents<NavMeshModifier>())
        if (modifier->overrideArea && modifier->IsEnabledFlag()) return modifier->area;
    return -1;
}

// The template's objects as the copy would have them: its transform below `localToWorld`,
// the area of the nearest modifier, the scene source's choice of colliders.
bool AddCopyTree(NavMeshGeometry& geometry, const GameObject* object, const Matrix4x4& localToWorld, int area)
{
    if (!object->ActiveSelf()) return true;
    for (const Collider* collider : object->GetComponents<Collider>()) {
        if (!collider->IsEnabledFlag() || collider->IsTrigger() || !geometry.IncludesLayer(object->Layer())) continue;
        const auto* box = dynamic_cast<const BoxCollider*>(collider);
        if (!box) return false;
        geometry.AddBox(localToWorld, box->Center(), box->Size(), area);
    }
    for (const Transform* child : object->GetTransform()->Children()) {
        const GameObject* go = child->GetGameObject();
        const int own = OwnModifierArea(go);
        const Matrix4x4 m = localToWorld * Matrix4x4::TRS(child->LocalPosition(), child->LocalRotation(), child->LocalScale());
        if (!AddCopyTree(geometry, go, m, own >= 0 ? own : area)) return false;
    }
    return true;
}

} // namespace

bool NavMeshGeometry::AddCopyColliders(const GameObject* original, const Transform* parent, const Vector3& position,
                                       const Quaternion& rotation, int copyArea)
{
    if (!original || !parent) return false;
    const GameObject* parentObject = parent->GetGameObject();
    if (!parentObject->ActiveInHierarchy()) return true; // the copy would be inactive too
    // The pose Instantiate gives the copy's root under its parent, and the matrix its
    // transform works out from it.
    const Transform* t = original->GetTransform();
    const Vector3 localPosition = parent->InverseTransformPoint(position);
    const Quaternion localRotation = (Quaternion::Inverse(parent->Rotation()) * rotation).Normalized();
    const Matrix4x4 m = parent->LocalToWorldMatrix() * Matrix4x4::TRS(localPosition, localRotation, t->LocalScale());
    int area = OwnModifierArea(original);
    if (area < 0) {
        if (copyArea >= 0 && !original->GetComponent<NavMeshModifier>()) area = copyArea;
        else area = AreaFor(parentObject);
    }
    return AddCopyTree(*this, original, m, area);
}

namespace detail {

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
            // (NavMeshGeometry::AddCopyColliders works the same out for copies not yet made.)
            geometry.AddBox(object->GetTransform()->LocalToWorldMatrix(), box->Center(), box->Size(), area);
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
            const Vector3 h = box->Size() * 0.5f;
            for (int i = 0; i < 8; ++i)
                outline.corners[i] = m.MultiplyPoint3x4(box->Center() + Vector3((i & 1) ? h.x : -h.x,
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

} // namespace detail

} // namespace Engine
