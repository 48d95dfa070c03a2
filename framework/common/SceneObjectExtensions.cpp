/*
 * Walks object trees to find ancestors, set layers and sorting and collect mesh draws, and resets
 * poses, edits single coordinates and swaps lightmaps. The tree helpers return early on a null or
 * destroyed object, while the pose setters expect a valid transform. Render gathers parts in two
 * shared lists and turns them into draw records. Box2dColliderScaler adds missing companions in
 * Awake, fills its references in Reset and refits on each size change.
 */
#include "framework/common/SceneObjectExtensions.h"

#include "engine/content/Serialization.h"
#include "engine/math/Mathf.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Corvel {

std::shared_ptr<Engine::Shader> SceneObjectExtension::replaceShader;
// Scratch lists for Render, cleared just before each refill. The raw pointers stay in them
// afterwards and may outlive their objects, so nothing else should read them.
std::vector<Engine::SkinnedMeshRenderer*> SceneObjectExtension::smrList;
std::vector<Engine::MeshFilter*> SceneObjectExtension::mfList;

Engine::Component* SceneObjectExtension::GetComponentOnlyInParent(const Engine::GameObject* object, Engine::TypeId type)
{
    if (!Engine::IsAlive(object) || !type) return nullptr;
    for (Engine::Transform* parent = object->GetTransform()->Parent(); parent; parent = parent->Parent()) {
        Engine::GameObject* go = parent->GetGameObject();
        // An inactive ancestor is passed over but does not end the search: with the parent
        // inactive and the grandparent active, the grandparent is still asked.
        if (!go->ActiveInHierarchy()) continue;
        if (Engine::Component* c = go->GetComponent(type)) return c;
    }
    return nullptr;
}

void SceneObjectExtension::SetLayerRecursively(Engine::GameObject* object, int layer)
{
    if (!Engine::IsAlive(object)) return;
    object->SetLayer(layer);
    for (Engine::Transform* child : object->GetTransform()->Children()) SetLayerRecursively(child->GetGameObject(), layer);
}

void SceneObjectExtension::SetSortingLayerRecursively(Engine::GameObject* object, int layerId, std::optional<int> order)
{
    if (!Engine::IsAlive(object)) return;
    if (auto* renderer = object->GetComponent<Engine::Renderer>()) {
        renderer->sortingLayerID = layerId;
        if (order) renderer->sortingOrder = *order;
    }
    if (auto* canvas = object->GetComponent<Engine::Canvas>()) {
        canvas->sortingLayerID = layerId;
        if (order) canvas->sortingOrder = *order;
    }
    // The whole tree gets the same order, so relative orders are lost: parts at 0 and 3 both end
    // at 5 when 5 is given.
    for (Engine::Transform* child : object->GetTransform()->Children()) SetSortingLayerRecursively(child->GetGameObject(), layerId, order);
}

std::vector<Engine::Object*> SceneObjectExtension::GetAllObjectsInScene(Engine::TypeId) { return {}; }

std::vector<MeshDraw> SceneObjectExtension::Render(Engine::GameObject* object, const Engine::Vector3& position,
                                                   const Engine::Quaternion& rotation, const Engine::Vector3& scale)
{
    std::vector<MeshDraw> draws;
    if (!Engine::IsAlive(object)) return draws;
    const Engine::Vector3 origin = object->GetTransform()->Position();

    auto drawPart = [&](const Engine::Transform* part, const std::string& mesh, const Engine::Renderer* renderer) {
        if (!renderer) return;
        const Engine::Quaternion partRotation = rotation * part->Rotation();
        // Only the offset from the object counts, neither turned nor scaled: with the object at x
        // 10, the part at x 12 and a given x of 0, the part is drawn at x 2.
        const Engine::Vector3 partPosition = position + (part->Position() - origin);
        const Engine::Vector3 lossy = part->LossyScale();
        const Engine::Vector3 partScale(scale.x * lossy.x, scale.y * lossy.y, scale.z * lossy.z);
        const Engine::Matrix4x4 matrix = Engine::Matrix4x4::TRS(partPosition, partRotation, partScale);
        // The list holds the one shared material, so the recorded sub-mesh index is 0.
        const std::vector<std::shared_ptr<Engine::Material>> materials{renderer->sharedMaterial};
        for (std::size_t i = 0; i < materials.size(); ++i) {
            const auto& material = materials[i];
            if (!material || mesh.empty()) continue;
            // The material is shared with everything else that uses it, so its shader is put back
            // right after the draw is recorded. The record therefore stores the drawing shader
            // separately; reading it from the material later would give the restored one.
            const std::shared_ptr<Engine::Shader> remembered = material->shader;
            if (replaceShader) material->shader = replaceShader;
            draws.push_back({mesh, static_cast<int>(i), material, material->shader, matrix});
            material->shader = remembered;
        }
    };

    // FindComponentsInChildren appends, so without the clear the parts of the previous call would
    // be drawn again.
    smrList.clear();
    FindComponentsInChildren(object, smrList);
    for (Engine::SkinnedMeshRenderer* smr : smrList) drawPart(smr->GetTransform(), smr->meshName, smr);
    mfList.clear();
    FindComponentsInChildren(object, mfList);
    // A mesh filter holds no material, so the renderer comes from the same object; a filter
    // without one gives no draw.
    for (Engine::MeshFilter* mf : mfList) drawPart(mf->GetTransform(), mf->meshName, mf->GetComponent<Engine::Renderer>());
    return draws;
}

// ---------------------------------------------------------------- engine classes

void EngineClassesExtension::FillParent(Engine::Transform* transform)
{
    auto* rect = dynamic_cast<Engine::RectTransform*>(transform);
    if (!rect) return;
    rect->SetAnchors(Engine::Vector2(0.0f, 0.0f), Engine::Vector2(1.0f, 1.0f));
    rect->SetOffsetMin(Engine::Vector2(0.0f, 0.0f));
    rect->SetOffsetMax(Engine::Vector2(0.0f, 0.0f));
    rect->SetLocalScale(Engine::Vector3::one);
}

void EngineClassesExtension::LocalReset(Engine::Transform* transform, float z)
{
    transform->SetLocalPosition(Engine::Vector3(0.0f, 0.0f, z));
    transform->SetLocalRotation(Engine::Quaternion::identity);
    transform->SetLocalScale(Engine::Vector3::one);
}

void EngineClassesExtension::GlobalReset(Engine::Transform* transform, float z)
{
    transform->SetPosition(Engine::Vector3(0.0f, 0.0f, z));
    transform->SetRotation(Engine::Quaternion::identity);
    // Scale comes last because it is worked out from the world scale read after the new rotation
    // is set.
    SetGlobalScale(transform, Engine::Vector3::one);
}

void EngineClassesExtension::SetGlobalScale(Engine::Transform* transform, const Engine::Vector3& scale)
{
    // With a local scale of one, the world scale read next is what the parents contribute. If that
    // is (2, 4, 1) and (1, 1, 1) is wanted, the local scale becomes (0.5, 0.25, 1).
    transform->SetLocalScale(Engine::Vector3::one);
    Engine::Vector3 world = transform->LossyScale();
    auto nonZero = [](float v) { return Engine::Mathf::Approximately(v, 0.0f) ? Engine::Mathf::Epsilon : v; };
    world = Engine::Vector3(nonZero(world.x), nonZero(world.y), nonZero(world.z));
    transform->SetLocalScale(Engine::Vector3(scale.x / world.x, scale.y / world.y, scale.z / world.z));
}

// ---------------------------------------------------------------- transforms

void TransformExtension::SetLocalPositionX(Engine::Transform* t, float x)
{
    Engine::Vector3 p = t->LocalPosition();
    p.x = x;
    t->SetLocalPosition(p);
}

void TransformExtension::SetLocalPositionY(Engine::Transform* t, float y)
{
    Engine::Vector3 p = t->LocalPosition();
    p.y = y;
    t->SetLocalPosition(p);
}

void TransformExtension::SetLocalPositionZ(Engine::Transform* t, float z)
{
    Engine::Vector3 p = t->LocalPosition();
    p.z = z;
    t->SetLocalPosition(p);
}

void TransformExtension::SetGlobalPositionX(Engine::Transform* t, float x)
{
    // The other two world coordinates are written back unchanged, but under a rotated parent more
    // than one local coordinate may change.
    Engine::Vector3 p = t->Position();
    p.x = x;
    t->SetPosition(p);
}

void TransformExtension::SetGlobalPositionY(Engine::Transform* t, float y)
{
    Engine::Vector3 p = t->Position();
    p.y = y;
    t->SetPosition(p);
}

void TransformExtension::SetGlobalPositionZ(Engine::Transform* t, float z)
{
    Engine::Vector3 p = t->Position();
    p.z = z;
    t->SetPosition(p);
}

std::string TransformExtension::FullTransformName(const Engine::Transform* t)
{
    if (!Engine::IsAlive(t)) return {};
    std::string name;
    // Built from the leaf upward by putting each name in front: "/C", then "/B/C", then "/A/B/C".
    // Siblings with equal names give equal paths.
    for (const Engine::Transform* level = t; level; level = level->Parent()) name = "/" + level->Name() + name;
    return name;
}

// ---------------------------------------------------------------- materials

std::shared_ptr<Engine::Texture2D> MaterialExtension::GetLightmapTexture(const Engine::Material& material)
{
    // The choice rests on which property exists, not on whether a texture is set: an empty
    // "_Lightmap" does not fall back to "_AO". SetLightmapTexture picks in the same order, so both
    // use the same slot.
    if (material.HasProperty(LIGHTMAP_KEY)) return material.GetTexture(LIGHTMAP_KEY);
    if (material.HasProperty(AO_KEY)) return material.GetTexture(AO_KEY);
    return nullptr;
}

void MaterialExtension::SetLightmapTexture(Engine::Material& material, std::shared_ptr<Engine::Texture2D> texture)
{
    if (material.HasProperty(LIGHTMAP_KEY)) material.SetTexture(LIGHTMAP_KEY, std::move(texture));
    else if (material.HasProperty(AO_KEY)) material.SetTexture(AO_KEY, std::move(texture));
}

// ---------------------------------------------------------------- Box2dColliderScaler

void Box2dColliderScaler::Awake()
{
    Engine::GameObject* go = GetGameObject();
    // Only the companions are ensured here; the two handles are not filled, and Fit does nothing
    // until both point to live components.
    if (!dynamic_cast<Engine::RectTransform*>(go->GetTransform())) go->AddComponent<Engine::RectTransform>();
    if (!go->GetComponent<Engine::BoxCollider2D>()) go->AddComponent<Engine::BoxCollider2D>();
}

void Box2dColliderScaler::Reset()
{
    Engine::GameObject* go = GetGameObject();
    // Only a missing or destroyed reference is replaced, so one set to another object is kept.
    if (!rootTransform.IsAlive()) rootTransform = dynamic_cast<Engine::RectTransform*>(go->GetTransform());
    if (!rootCollider.IsAlive()) rootCollider = go->GetComponent<Engine::BoxCollider2D>();
    Fit();
}

void Box2dColliderScaler::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    Fit();
}

void Box2dColliderScaler::Fit()
{
    Engine::RectTransform* rect = rootTransform.Get();
    Engine::BoxCollider2D* collider = rootCollider.Get();
    if (!rect || !collider) return;
    const Engine::Rect area = rect->GetRect();
    // A rectangle from (0, 0) to (100, 50) gives size (100, 50) and offset (50, 25).
    collider->SetSize(area.Size());
    collider->SetOffset(area.Center());
}

} // namespace Corvel

BRIM_COMPONENT(Corvel::Box2dColliderScaler, "Modules.Corvel")
