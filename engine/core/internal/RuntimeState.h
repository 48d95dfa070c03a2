// Shared state of the frame loop and the object store (private to engine/core).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Debug.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class FakeClock;

namespace detail {

// Components that receive one per-frame callback. Removal leaves a hole so a list can
// change while it is being walked; holes are closed when nobody walks it.
struct TickList {
    std::vector<Component*> items;
    std::size_t holes = 0;
    int walking = 0;

    void Add(Component* c, std::int32_t& index)
    {
        index = static_cast<std::int32_t>(items.size());
        items.push_back(c);
    }
    void Remove(std::int32_t& index)
    {
        if (index < 0) return;
        items[static_cast<std::size_t>(index)] = nullptr;
        ++holes;
        index = -1;
    }
    template <class IndexOf>
    void Compact(IndexOf indexOf)
    {
        if (walking || holes == 0) return;
        std::size_t out = 0;
        for (Component* c : items) {
            if (!c) continue;
            indexOf(c) = static_cast<std::int32_t>(out);
            items[out++] = c;
        }
        items.resize(out);
        holes = 0;
    }
};

struct SystemEntry {
    Runtime::SystemId id;
    FramePhase phase;
    int order;
    std::string name;
    std::function<void()> tick;
};

struct DelayedDestroy {
    Handle<SceneObject> target;
    double dueTime;
};

struct PendingSceneOp {
    enum Kind { Load, Unload } kind;
    std::string name;
    LoadSceneMode mode;
    Scene* scene;
};

struct RuntimeState {
    RuntimeConfig config;
    bool initialized = false;
    bool inFrame = false;
    FramePhase phase = FramePhase::Initialization;

    // time
    double time = 0, unscaledTime = 0, fixedTime = 0;
    double deltaTime = 0, unscaledDeltaTime = 0;
    double timeScale = 1, fixedDeltaTime = 0.02, maximumDeltaTime = 1.0 / 3.0;
    double accumulator = 0;
    double realtimeAtStart = 0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    std::shared_ptr<FakeClock> fakeClock;

    // objects
    std::vector<std::shared_ptr<GameObject>> objects;
    // The attached, not destroyed components of each component class, by class number
    // (after `objects`: a reset drops the objects while the lists still exist).
    std::vector<std::vector<Component*>> liveByType;
    // How many listed components of an object override the stay messages, for the objects
    // that have one (see StayListeners.h; after `objects` for the same reason).
    struct StayCounts {
        std::uint32_t collision = 0;
        std::uint32_t trigger = 0;
    };
    std::unordered_map<const GameObject*, StayCounts> stayListeners;
    // The sums of those counts: a step's stay messages are skipped whole while one is 0.
    StayCounts stayListenersInAll;
    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* activeScene = nullptr;
    Scene* dontDestroyScene = nullptr;
    Scene* assetScene = nullptr;
    int nextSceneHandle = 1;

    TickList ticks[3]; // fixed, update, late
    std::vector<MonoBehaviour*> startQueue;
    std::vector<SceneObject*> destroyQueue;
    std::vector<DelayedDestroy> delayedDestroys;
    std::vector<PendingSceneOp> sceneOps;
};

RuntimeState& State();
std::vector<SystemEntry>& Systems();

// Runs a callback of game code; an exception is logged and swallowed so the loop goes on.
void SafeCall(const char* what, const std::function<void()>& fn);

// Runs a component's callback; an exception is logged against the component and swallowed.
// A template rather than a std::function: it sits on the per-frame path.
template <class Fn>
void Guarded(Component* c, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e, c);
    } catch (...) {
        Debug::LogError("Unknown exception in a component callback", c);
    }
}

} // namespace detail

// Lifecycle transitions of objects and components, shared by the core's files.
struct ObjectLifecycle {
    // Wakes and enables or disables the component to match its object's state.
    static void Refresh(Component* component);
    // Recomputes activeInHierarchy below `root` and refreshes the components whose state changed.
    static void RefreshHierarchy(GameObject* root);
    static void Register(const std::shared_ptr<GameObject>& object);
    static void DestroyNow(SceneObject* object);
    static void DestroyComponentNow(Component* component);
    static void DestroyGameObjectNow(GameObject* object);
    static void SetSceneRecursive(GameObject* object, Scene* scene);
    static bool IsLive(const GameObject* object);
    static void DisableForDestroy(Component* component);
    static std::int32_t& TickIndex(Component* component, int list) { return component->tickIndex_[list]; }
    // Marks a destroy request; false when one was made already.
    static bool RequestDestroy(SceneObject* object)
    {
        if (object->destroyRequested_) return false;
        object->destroyRequested_ = true;
        return true;
    }
    static void RunStartQueue();
    // Lists the component among the live components of its class (from `type`) and
    // takes it off again; unlisting is harmless for a component not listed.
    static void ListComponent(Component* component, const ComponentType& type);
    static void UnlistComponent(Component* component);
    // The components whose objects GameObject::AllLive reaches, in its order (and in the
    // order of each object's components); the others are left out.
    static std::vector<Component*> InSceneOrder(std::vector<Component*> found);
    static void Tick(int list, void (MonoBehaviour::*method)());
};

// Quiet building steps of Instantiate: no callbacks until the copy is complete.
struct ObjectLifecycleCloneAccess {
    static void SetActiveSelf(GameObject* go, bool active) { go->activeSelf_ = active; }
    static Component* AttachQuiet(GameObject* go, std::shared_ptr<Component> component, const ComponentType& type,
                                  bool enabled)
    {
        component->AttachTo(go);
        component->tickMask_ = type.tickMask;
        component->enabled_ = enabled;
        Component* raw = component.get();
        go->components_.push_back(std::move(component));
        ObjectLifecycle::ListComponent(raw, type);
        return raw;
    }
    static void AddRoot(Scene* scene, Transform* root) { scene->AddRoot(root); }
    static void LinkChild(Transform* parent, Transform* child)
    {
        child->parent_ = parent;
        parent->children_.push_back(child);
        child->dirty_ = false;
        child->MarkDirty();
    }
};

struct SceneManagerAccess {
    static Scene* Make(std::string name, bool live);
    static void UnloadNow(Scene* scene);
    static void LoadNow(const std::string& name, LoadSceneMode mode, Scene* target);
    static void CreateBuiltInScenes();
    static void DestroyAllScenes();
    static void ProcessPending();
};

struct ApplicationAccess {
    static void SendQuit();
    static void Reset();
};

} // namespace Engine
