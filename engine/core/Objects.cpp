/*
 * Destroys, copies and finds scene objects on top of ObjectLifecycle and the shared runtime state.
 * A destroy goes to the delayed list, to the queue emptied at the end of the frame, or straight to
 * DestroyNow when no frame is running. A copy is made in stages: CloneTree builds the whole tree
 * and records which copy stands for which source, references are re-pointed with that map, the
 * root is linked and posed, and RefreshHierarchy comes last. Searches walk the live components
 * class by class and then put the result in scene order.
 */
#include "engine/core/Objects.h"

#include "engine/core/Scene.h"
#include "engine/core/internal/RuntimeState.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <unordered_map>

namespace Engine {

using detail::State;

void Destroy(SceneObject* object, float delay)
{
    if (!object || !object->IsAlive()) return;
    auto& st = State();
    // Only the transform its object currently uses is refused.
    if (auto* t = SceneObjectCast<Transform>(object); t && t->GetGameObject() && t == t->GetGameObject()->GetTransform()) {
        Debug::LogError("Destroying the transform component is not permitted. Destroy the game object instead.", object);
        return;
    }
    if (delay > 0.0f) {
        // The entry holds a handle, so an object that dies earlier is simply dropped from the
        // list. A delay of 2 asked at time 10 falls due at 12; this is scaled time, so a time
        // scale of 0 holds it back.
        st.delayedDestroys.push_back({Handle<SceneObject>(object), st.time + delay});
        return;
    }
    if (!ObjectLifecycle::RequestDestroy(object)) return;
    if (!st.inFrame) {
        // Outside the frame loop (set-up code, tests): the end of this "frame" is now.
        ObjectLifecycle::DestroyNow(object);
        return;
    }
    // The queue keeps raw pointers; ProcessEndOfFrame turns them into handles before it destroys
    // the first one.
    st.destroyQueue.push_back(object);
}

void DestroyImmediate(SceneObject* object)
{
    if (!object || !object->IsAlive()) return;
    ObjectLifecycle::DestroyNow(object);
}

namespace {

// Copies one object and its children; lifecycle callbacks wait until the whole tree exists.
GameObject* CloneTree(const GameObject* source, Scene* scene, RemapTable& map, std::vector<GameObject*>& made)
{
    auto copy = std::make_shared<GameObject>(source->Name(), scene);
    GameObject* go = copy.get();
    ObjectLifecycle::Register(copy);
    made.push_back(go);
    go->SetLayer(source->Layer());
    go->SetTag(source->Tag());
    go->SetHideFlags(source->GetHideFlags());
    ObjectLifecycleCloneAccess::SetActiveSelf(go, source->ActiveSelf());
    // Objects, transforms and components all enter the map under their source address, so a
    // reference to any of them can be re-pointed later.
    map[source] = go;

    const Transform* srcT = source->GetTransform();
    // A transform of a derived class (a rectangle) is copied as that class.
    if (const ComponentType* ct = ComponentTypeOf(srcT->GetType()); ct && ct->isTransform && ct->create &&
                                                                     srcT->GetType() != TypeOf<Transform>()) {
        Component* t = go->AddComponent(srcT->GetType());
        if (t && ct->copyFields) ct->copyFields(*srcT, *t);
    }
    // Fetched after the step above, which may have given the copy a transform of another class.
    Transform* dstT = go->GetTransform();
    dstT->SetLocalPosition(srcT->LocalPosition());
    dstT->SetLocalRotation(srcT->LocalRotation());
    dstT->SetLocalScale(srcT->LocalScale());
    map[srcT] = dstT;

    for (const auto& c : source->Components()) {
        if (c.get() == srcT || !c->IsAlive()) continue;
        const ComponentType* ct = ComponentTypeOf(c->GetType());
        if (!ct || !ct->create) {
            Debug::LogError("Instantiate: component '" + c->GetType()->FullName() + "' cannot be copied", source);
            continue;
        }
        auto nc = ct->create();
        // Fields are filled in before the component is attached, so it joins the object with its
        // copied values.
        if (ct->copyFields) ct->copyFields(*c, *nc);
        Component* raw = ObjectLifecycleCloneAccess::AttachQuiet(go, std::move(nc), *ct, c->IsEnabledFlag());
        map[c.get()] = raw;
    }
    // The recursion shares one map and one list, which lets references run between any two levels
    // of the tree.
    for (Transform* child : srcT->Children()) {
        GameObject* childCopy = CloneTree(child->GetGameObject(), scene, map, made);
        ObjectLifecycleCloneAccess::LinkChild(dstT, childCopy->GetTransform());
    }
    return go;
}

GameObject* InstantiateImpl(const GameObject* original, Transform* parent, bool keepWorld, const Vector3* position,
                            const Quaternion* rotation)
{
    if (!original || !original->IsAlive()) {
        Debug::LogError("The object you want to instantiate is null.");
        return nullptr;
    }
    auto& st = State();
    if (!st.initialized) throw std::logic_error("Instantiate before Runtime::Initialize");
    Scene* scene = parent ? parent->GetGameObject()->GetScene() : SceneManager::GetActiveScene();
    RemapTable map;
    std::vector<GameObject*> made;
    GameObject* root = CloneTree(original, scene, map, made);
    root->SetName(original->Name() + "(Clone)");
    // Needs the finished map: a component on the root may refer to the last child, which is copied
    // long after it.
    for (GameObject* go : made)
        for (auto& c : go->Components()) {
            const ComponentType* ct = ComponentTypeOf(c->GetType());
            if (ct && ct->remap) ct->remap(*c, map);
        }

    Transform* t = root->GetTransform();
    const Transform* srcT = original->GetTransform();
    if (parent) {
        ObjectLifecycleCloneAccess::LinkChild(parent, t);
        // An explicit position wins over keepWorld. With neither, the local pose set by CloneTree
        // stays as it is.
        if (position) {
            t->SetPositionAndRotation(*position, rotation ? *rotation : Quaternion::identity);
        } else if (keepWorld) {
            t->SetPositionAndRotation(srcT->Position(), srcT->Rotation());
        }
    } else {
        ObjectLifecycleCloneAccess::AddRoot(scene, t);
        if (position) {
            t->SetPositionAndRotation(*position, rotation ? *rotation : Quaternion::identity);
        } else {
            t->SetPositionAndRotation(srcT->Position(), srcT->Rotation());
            // Without a parent the local scale has to carry the whole world scale: a template
            // scaled 2 under a parent scaled 3 gives a copy scaled 6.
            t->SetLocalScale(srcT->LossyScale());
        }
    }
    ObjectLifecycle::RefreshHierarchy(root);
    // Callbacks of the new objects may already have destroyed the copy; the caller then gets null.
    return root->IsAlive() ? root : nullptr;
}

} // namespace

GameObject* Instantiate(const GameObject* original) { return InstantiateImpl(original, nullptr, true, nullptr, nullptr); }

GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace)
{
    return InstantiateImpl(original, parent, instantiateInWorldSpace, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent)
{
    return InstantiateImpl(original, parent, true, &position, &rotation);
}

namespace detail {

std::vector<Component*> FindComponents(bool (*matches)(Component*), bool includeInactive)
{
    auto& st = State();
    std::vector<Component*> found;
    for (const auto& list : st.liveByType) {
        // One list holds one class, so its first component answers for all of them.
        if (list.empty() || !matches(list.front())) continue;
        for (Component* c : list) {
            GameObject* go = c->GetGameObject();
            if (!includeInactive && (!go->ActiveInHierarchy() || !c->IsEnabledFlag())) continue;
            found.push_back(c);
        }
    }
    if (found.empty()) return found;
    return ObjectLifecycle::InSceneOrder(std::move(found));
}

} // namespace detail

} // namespace Engine
