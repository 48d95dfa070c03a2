// Game objects: named, layered, taggable holders of components, arranged in a
// hierarchy by their transforms and owned by a scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Scene;

class GameObject final : public SceneObject {
public:
    // A new active object at the root of the active scene, with a Transform.
    static GameObject* Create(std::string name = "New Game Object");
    // A new object at the root of `scene` (the active scene when null).
    static GameObject* Create(std::string name, Scene* scene);
    // A new object whose transform is of class T (a RectTransform, say).
    template <class TTransform>
    static GameObject* CreateWithTransform(std::string name, Transform* parent = nullptr);

    const std::string& Name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }

    Transform* GetTransform() const { return transform_; }
    Scene* GetScene() const { return scene_; }

    int Layer() const { return layer_; }
    // A watched transform reports the change (see Transform::SetChangeHandler).
    void SetLayer(int layer);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Runs OnEnable/OnDisable (and a first Awake) on the components whose state changes.
    void SetActive(bool active);

    // --- components ---
    template <class T>
    T* AddComponent();
    // Adds a component of a registered class; nullptr (with an error logged) when the
    // class is unknown or not a component.
    Component* AddComponent(TypeId type);

    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    Component* GetComponent(TypeId type) const;
    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetOrAddComponent()
    {
        if (T* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same list into `out` (emptied first), for paths that run every frame and keep
    // their buffer.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object, then its parents; inactive objects only when asked.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

    // Calls OnMessage on the active and enabled components of this object; true when
    // one handled it.
    bool SendMessage(std::string_view method, const std::any& argument = {});
    // As SendMessage, on this object and every active descendant.
    bool BroadcastMessage(std::string_view method, const std::any& argument = {});

    // --- look-ups over the loaded scenes (active objects only) ---
    // A name, or a path "Parent/Child" from a root.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Every object of the loaded live scenes, in scene and hierarchy order.
    static std::vector<GameObject*> AllLive();

    GameObject(std::string name, Scene* scene);
    ~GameObject() override;

private:
    friend class Transform;
    friend class Runtime;
    friend class Scene;
    friend struct ObjectLifecycle;
    friend struct ObjectLifecycleCloneAccess;

    Component* Attach(std::shared_ptr<Component> component, const ComponentType& type);
    // Also the copy each component keeps (see Component::IsActiveAndEnabled).
    void SetActiveInHierarchy(bool active)
    {
        activeInHierarchy_ = active;
        for (const auto& c : components_) c->ownerActive_ = active;
    }
    void ReplaceTransform(std::shared_ptr<Component> transform, const ComponentType& type);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
    template <class T>
    T* FindInChildren(bool includeInactive) const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    Scene* scene_ = nullptr;
    std::int32_t storeIndex_ = -1;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T* GameObject::AddComponent()
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must be a component");
    const ComponentType& type = ComponentTypeOf<T>();
    if constexpr (std::is_base_of_v<Transform, T>) {
        auto made = std::make_shared<T>();
        ReplaceTransform(made, type);
        return made.get();
    } else {
        return static_cast<T*>(Attach(std::make_shared<T>(), type));
    }
}

template <class TTransform>
GameObject* GameObject::CreateWithTransform(std::string name, Transform* parent)
{
    GameObject* go = Create(std::move(name));
    go->AddComponent<TTransform>();
    if (parent) go->GetTransform()->SetParent(parent, false);
    return go;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (Transform* child : transform_->Children()) child->GetGameObject()->CollectInChildren(out, includeInactive);
}

template <class T>
T* GameObject::FindInChildren(bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    for (const auto& c : components_)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed_) return t;
    for (Transform* child : transform_->Children())
        if (T* t = child->GetGameObject()->FindInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    return FindInChildren<T>(includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    out.clear();
    CollectInChildren(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const
{
    for (const GameObject* go = this; go;) {
        if (includeInactive || go->activeInHierarchy_)
            if (T* t = go->GetComponent<T>()) return t;
        Transform* parent = go->transform_->Parent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const
{
    std::vector<T*> out;
    for (const GameObject* go = this; go;) {
        if (includeInactive || go->activeInHierarchy_)
            for (T* t : go->GetComponents<T>()) out.push_back(t);
        Transform* parent = go->transform_->Parent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
    return out;
}

// --- Component shortcuts ---
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const
{
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const
{
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const
{
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

} // namespace Engine
