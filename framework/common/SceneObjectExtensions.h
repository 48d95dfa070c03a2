// Extension operations over scene objects, components, transforms, UI rectangles and
// materials. They only combine the engine's own queries and setters; what matters is
// the search order, which objects count ("missing" covers destroyed objects) and how
// scale and position are composed.
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class SkinnedMeshRenderer;
class MeshFilter;
} // namespace Engine

namespace Corvel {

// One mesh draw of SceneObjectExtension::Render: what the immediate draw was given.
struct MeshDraw {
    std::string meshName;
    int subMeshIndex = 0;
    std::shared_ptr<Engine::Material> material;
    // The shader the material carried while drawing (replaceShader when set).
    std::shared_ptr<Engine::Shader> shader;
    Engine::Matrix4x4 matrix;
};

class SceneObjectExtension {
public:
    // Put on every material while Render draws; empty unless something sets it.
    static std::shared_ptr<Engine::Shader> replaceShader;

    // The object's own T, else depth first through its children in order, inactive
    // ones included.
    template <class T>
    static T* FindComponentInChildren(const Engine::GameObject* object)
    {
        if (!Engine::IsAlive(object)) return nullptr;
        return object->GetComponentInChildren<T>(true);
    }

    // Appends the first T of the object and then, depth first, of each descendant.
    template <class T>
    static void FindComponentsInChildren(const Engine::GameObject* object, std::vector<T*>& list)
    {
        if (!Engine::IsAlive(object)) return;
        if (T* t = object->GetComponent<T>()) list.push_back(t);
        for (Engine::Transform* child : object->GetTransform()->Children()) FindComponentsInChildren(child->GetGameObject(), list);
    }

    // From the object itself upward, the first T.
    template <class T>
    static T* FindComponentInParent(const Engine::GameObject* object)
    {
        if (!Engine::IsAlive(object)) return nullptr;
        return object->GetComponentInParent<T>(true);
    }

    // From the parent upward (never the object itself), skipping objects inactive in
    // the hierarchy.
    static Engine::Component* GetComponentOnlyInParent(const Engine::GameObject* object, Engine::TypeId type);
    template <class T>
    static T* GetComponentOnlyInParent(const Engine::GameObject* object)
    {
        if (!Engine::IsAlive(object)) return nullptr;
        for (Engine::Transform* parent = object->GetTransform()->Parent(); parent; parent = parent->Parent()) {
            Engine::GameObject* go = parent->GetGameObject();
            if (!go->ActiveInHierarchy()) continue;
            if (T* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    // The engine's search of the object and its active descendants.
    template <class T>
    static bool TryGetComponentInChildren(const Engine::GameObject* object, T*& component)
    {
        component = Engine::IsAlive(object) ? object->GetComponentInChildren<T>(false) : nullptr;
        return component != nullptr;
    }

    // The cached component when alive; else the object's T; else a new one. The result
    // is stored in `cached`.
    template <class T>
    static T* GetRequiredComponent(Engine::GameObject* object, Engine::Handle<T>& cached)
    {
        if (T* live = cached.Get()) return live;
        T* found = object->GetComponent<T>();
        if (!found) found = object->AddComponent<T>();
        cached = found;
        return found;
    }

    static void SetLayerRecursively(Engine::GameObject* object, int layer);
    // Renderers and canvases of the object and its descendants get the sorting layer,
    // and the order when one is given.
    static void SetSortingLayerRecursively(Engine::GameObject* object, int layerId, std::optional<int> order = std::nullopt);

    // Empty at run time: the scene's editable objects are a tools matter.
    static std::vector<Engine::Object*> GetAllObjectsInScene(Engine::TypeId type);
    template <class T>
    static std::vector<T*> GetAllObjectsInScene()
    {
        return {};
    }

    // Draws the object's skinned meshes, then its meshes, at once, at the given pose:
    // part rotation and scale composed with the given ones, part offsets from the
    // object kept unrotated. The engine draws nothing headless, so the draws are
    // returned. Not re-entrant (two shared lists).
    static std::vector<MeshDraw> Render(Engine::GameObject* object, const Engine::Vector3& position, const Engine::Quaternion& rotation,
                                        const Engine::Vector3& scale = Engine::Vector3::one);

private:
    static std::vector<Engine::SkinnedMeshRenderer*> smrList;
    static std::vector<Engine::MeshFilter*> mfList;
};

class EngineClassesExtension {
public:
    // A UI rectangle only: anchors (0, 0)-(1, 1), zero offsets, unit local scale.
    static void FillParent(Engine::Transform* transform);
    static void LocalReset(Engine::Transform* transform, float z = 0.0f);
    static void GlobalReset(Engine::Transform* transform, float z = 0.0f);
    // The local scale that gives the wanted world scale; a zero parent scale counts as
    // the smallest positive float instead of dividing by zero.
    static void SetGlobalScale(Engine::Transform* transform, const Engine::Vector3& scale);

    // The first active T in the scene; else the first T, inactive included, under the
    // root objects of the loaded scenes whose object lies in that scene.
    template <class T>
    static T* GetRootComponent(const Engine::Scene* scene)
    {
        if (!scene || !scene->IsLoaded()) return nullptr;
        for (T* t : Engine::FindObjectsOfType<T>(false))
            if (OwnerScene(t) == scene) return t;
        for (Engine::Scene* loaded : Engine::SceneManager::LoadedScenes())
            for (Engine::GameObject* root : loaded->GetRootGameObjects())
                for (T* t : root->GetComponentsInChildren<T>(true))
                    if (OwnerScene(t) == scene) return t;
        return nullptr;
    }

    // Loads T at the resource path and makes a copy under the parent.
    template <class T>
    static T* Instantiate(const std::string& path, Engine::Transform* parent)
    {
        auto loaded = Engine::Resources::Load<T>(path);
        if (!loaded) return nullptr;
        if constexpr (std::is_same_v<T, Engine::GameObject>) return Engine::Instantiate(loaded, parent);
        else return Engine::Instantiate<T>(loaded, parent);
    }

    static void SafeDestroy(Engine::SceneObject* object) { Engine::Destroy(object); }

private:
    template <class T>
    static const Engine::Scene* OwnerScene(const T* t)
    {
        const Engine::GameObject* go = nullptr;
        if constexpr (std::is_base_of_v<Engine::Component, T>) go = t->GetGameObject();
        else go = dynamic_cast<const Engine::Component*>(t) ? dynamic_cast<const Engine::Component*>(t)->GetGameObject() : nullptr;
        return go ? go->GetScene() : nullptr;
    }
};

class TransformExtension {
public:
    static void SetLocalPositionX(Engine::Transform* t, float x);
    static void SetLocalPositionY(Engine::Transform* t, float y);
    static void SetLocalPositionZ(Engine::Transform* t, float z);
    static void SetGlobalPositionX(Engine::Transform* t, float x);
    static void SetGlobalPositionY(Engine::Transform* t, float y);
    static void SetGlobalPositionZ(Engine::Transform* t, float z);
    // "/Root/Child/..." down to the transform; empty for a missing one.
    static std::string FullTransformName(const Engine::Transform* t);
};

class MaterialExtension {
public:
    static constexpr const char* LIGHTMAP_KEY = "_Lightmap";
    static constexpr const char* AO_KEY = "_AO";

    static bool IsAOMaterial(const Engine::Material& material) { return material.HasProperty(AO_KEY); }
    // "_Lightmap" when the material has it, else "_AO", else nothing.
    static std::shared_ptr<Engine::Texture2D> GetLightmapTexture(const Engine::Material& material);
    static void SetLightmapTexture(Engine::Material& material, std::shared_ptr<Engine::Texture2D> texture);
};

// Keeps a 2D box collider fitted to a UI rectangle: the collider's size is the
// rectangle's size and its offset the rectangle's centre. The object carries both
// companions (they are added when missing).
class Box2dColliderScaler final : public Engine::UIBehaviour {
public:
    Engine::Handle<Engine::RectTransform> rootTransform;
    Engine::Handle<Engine::BoxCollider2D> rootCollider;
    BRIM_FIELDS(rootTransform, rootCollider)

    void Awake() override;
    // The editor's reset: fills a missing reference from this object, then fits.
    void Reset();
    void OnRectTransformDimensionsChange() override;

private:
    void Fit();
};

} // namespace Corvel
