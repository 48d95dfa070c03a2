// Creating, copying, destroying and finding scene objects.
#pragma once

#include "engine/core/GameObject.h"
#include <algorithm>
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

// Destroys the object at the end of the frame, or after `delay` seconds of scaled
// time. A game object goes with its children; a component alone leaves its object.
// Destroying a transform is refused with an error (destroy its object instead).
void Destroy(SceneObject* object, float delay = 0.0f);
// Destroys at once. Meant for tools and tests; game code uses Destroy.
void DestroyImmediate(SceneObject* object);

// A deep copy of the object tree with its components and their listed field values;
// references between objects of the tree point to the copies. The copy's Awake and
// OnEnable run before the call returns. The root copy is named "<name>(Clone)".
GameObject* Instantiate(const GameObject* original);
// Under `parent`, keeping the template's local pose (or its world pose when
// instantiateInWorldSpace).
GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Copies the component's object and returns the copy's matching component.
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr, bool instantiateInWorldSpace = false)
{
    static_assert(std::is_base_of_v<Component, T>);
    if (!original) return nullptr;
    const GameObject* go = original->GetGameObject();
    auto index = std::find_if(go->Components().begin(), go->Components().end(),
                              [&](const auto& c) { return c.get() == original; }) - go->Components().begin();
    GameObject* copy = parent ? Instantiate(go, parent, instantiateInWorldSpace) : Instantiate(go);
    return copy ? ComponentCast<T>(copy->Components()[static_cast<std::size_t>(index)].get()) : nullptr;
}
template <class T>
T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr)
{
    static_assert(std::is_base_of_v<Component, T>);
    if (!original) return nullptr;
    const GameObject* go = original->GetGameObject();
    auto index = std::find_if(go->Components().begin(), go->Components().end(),
                              [&](const auto& c) { return c.get() == original; }) - go->Components().begin();
    GameObject* copy = Instantiate(go, position, rotation, parent);
    return copy ? ComponentCast<T>(copy->Components()[static_cast<std::size_t>(index)].get()) : nullptr;
}

namespace detail {

// The components of the classes that `matches` accepts (asked once per class, with one
// of its components) on the objects of the loaded live scenes, in the order of
// GameObject::AllLive and, on one object, of its components. Costs in proportion to the
// components of the matching classes, not to the scene.
std::vector<Component*> FindComponents(bool (*matches)(Component*), bool includeInactive);

} // namespace detail

// Components of class T on the objects of the loaded live scenes.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false)
{
    const std::vector<Component*> found =
        detail::FindComponents([](Component* c) { return ComponentCast<T>(c) != nullptr; }, includeInactive);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(ComponentCast<T>(c));
    return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false)
{
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

} // namespace Engine
