// Components: the parts of a game object that carry data and behaviour.
//
// Lifecycle, per component: Awake (inside AddComponent or Instantiate, or at the
// object's first activation), OnEnable, Start (before its first Update), then every
// frame FixedUpdate (per physics step), Update and LateUpdate while enabled and
// active; OnDisable when it stops being active and enabled; OnDestroy when its
// object or itself is destroyed (only after Awake ran). Callbacks of a destroyed
// component never run. Exceptions thrown by a callback are logged by the frame loop,
// which then goes on.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public SceneObject {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* GetGameObject() const { return gameObject_; }
    // The owner's transform (kept here: hot code asks for it every frame).
    Transform* GetTransform() const { return transform_; }

    // A component's name is its object's name.
    const std::string& Name() const override;
    void SetName(std::string name) override;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    // Shortcuts to the owner's component look-ups (defined in GameObject.h).
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    // Components without an enabled switch (transforms, bodies) always count as enabled.
    bool IsEnabledFlag() const { return enabled_; }
    // Active in the hierarchy, enabled, and not destroyed.
    bool IsActiveAndEnabled() const { return !destroyed_ && enabled_ && ownerActive_ && enabledState_; }

    // No fields of its own; derived classes list theirs with BRIM_FIELDS.
    template <class V>
    void VisitFields(V&) {}

    // --- lifecycle hooks, called by the engine only ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}
    // A named message sent to the object (animation events, SendMessage). Return
    // true when this component handled it.
    virtual bool OnMessage(std::string_view method, const std::any& argument);

    // Lifecycle bookkeeping, readable for tests and tools.
    bool WasAwoken() const { return awoken_; }
    bool WasStarted() const { return started_; }

    // The number of the component's complete class among the component classes (see
    // ComponentCast.h); set when the component is attached to its object.
    std::uint32_t ComponentTypeIndex() const { return typeIndex_; }
    // Whether the component's class overrides OnCollisionStay / OnTriggerStay: the physics
    // world sends those for every touching pair after every step, and leaves out the
    // components whose handler would do nothing.
    bool HearsCollisionStay() const;
    bool HearsTriggerStay() const;

protected:
    // Enabled switch for Behaviour and the engine components that have one.
    void SetEnabledFlag(bool enabled);

private:
    friend class GameObject;
    friend class Runtime;
    friend struct ObjectLifecycle;
    friend struct ObjectLifecycleCloneAccess;
    friend struct ContentComponentAccess;

    // Sets the owner and the copies of its state below.
    void AttachTo(GameObject* owner);

    GameObject* gameObject_ = nullptr;
    // Copies of the owner's transform and of its activeInHierarchy, set with gameObject_
    // and wherever the owner changes them.
    Transform* transform_ = nullptr;
    bool ownerActive_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false; // OnEnable ran and OnDisable has not
    bool destroyed_ = false;
    bool destroyDisabled_ = false; // being destroyed: stays disabled
    std::uint8_t tickMask_ = 0;
    std::int32_t tickIndex_[3] = {-1, -1, -1};
    std::int32_t startIndex_ = -1;
    std::uint32_t typeIndex_ = 0xffffffffu;
    // Place in the list of live components of its class (-1 when not listed).
    std::int32_t typeSlot_ = -1;
};

// A component with an enabled switch.
class Behaviour : public Component {
public:
    bool Enabled() const { return IsEnabledFlag(); }
    void SetEnabled(bool enabled) { SetEnabledFlag(enabled); }
};

// The base of the game's behaviour components.
class MonoBehaviour : public Behaviour {
public:
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}

    // Physics messages: sent to the components of the collider's object and of its
    // body's object, after each physics step.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

    // Application messages, sent to every active and enabled behaviour.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
};

namespace detail {

enum TickBits : std::uint8_t {
    kTickFixed = 1,
    kTickUpdate = 2,
    kTickLate = 4,
    kHearsCollisionStay = 8,
    kHearsTriggerStay = 16,
};

// Which per-frame callbacks (and per-step physics stay messages) a component class
// overrides; components that override none cost nothing per frame.
template <class T>
constexpr std::uint8_t TickMaskOf()
{
    if constexpr (std::is_base_of_v<MonoBehaviour, T>) {
        std::uint8_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (MonoBehaviour::*)()>) mask |= kTickFixed;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (MonoBehaviour::*)()>) mask |= kTickUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (MonoBehaviour::*)()>) mask |= kTickLate;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay), void (MonoBehaviour::*)(const Collision&)>)
            mask |= kHearsCollisionStay;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), void (MonoBehaviour::*)(Collider*)>)
            mask |= kHearsTriggerStay;
        return mask;
    } else {
        return 0;
    }
}

} // namespace detail

inline bool Component::HearsCollisionStay() const { return (tickMask_ & detail::kHearsCollisionStay) != 0; }
inline bool Component::HearsTriggerStay() const { return (tickMask_ & detail::kHearsTriggerStay) != 0; }

} // namespace Engine
