// Components that exist once per type: placed in a scene or made on first access
// under one persistent root object named "AutoSingletons".
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "framework/common/CustomDebug.h"

#include <string>

namespace Corvel {

// Lets code ask a component whether it counts as its type's singleton without knowing the concrete
// T.
class ISingletonComponent {
public:
    virtual ~ISingletonComponent() = default;
    virtual bool IsSingletonObject() const = 0;
};

// The per-type bookkeeping of SingletonComponent<T>.
template <class T>
class AutoSingleton {
public:
    static Engine::Transform* AutocreateRoot()
    {
        auto& s = State();
        if (Engine::Transform* root = s.autoCreateRoot.Get()) return root;
        // Each T caches its own handle to the root, so the root is looked up by name before one is
        // created; that is how singletons of different types come to share it.
        Engine::GameObject* found = Engine::GameObject::Find(kRootName);
        if (!found) {
            found = Engine::GameObject::Create(kRootName);
            Engine::DontDestroyOnLoad(found);
        }
        s.autoCreateRoot = found->GetTransform();
        return found->GetTransform();
    }

    // The first instance keeps the slot: a second awake raises the count to 2, logs a warning and
    // leaves instanceT as it was.
    static void InternalRegister(T* instance)
    {
        auto& s = State();
        ++s.globalInstanceCount;
        if (s.globalInstanceCount > 1) {
            CustomDebug::LogWarning("More than one awake of SingletonComponent " + TypeName());
            return;
        }
        s.instanceT = instance;
    }

    // Balances the awakes. With two instances, the first destroy takes the count from 2 to 1 and
    // returns; the second reaches 0, clears the handle and blocks further automatic creation. A
    // destroy at count 0 only logs, so the count never goes negative.
    static void InternalUnregister()
    {
        auto& s = State();
        if (s.globalInstanceCount <= 0) {
            CustomDebug::LogWarning("More than one destroy of SingletonComponent " + TypeName());
            return;
        }
        if (--s.globalInstanceCount > 0) return;
        s.destroySingletonCalled = true;
        s.instanceT.Reset();
    }

    static bool HasFoundInstance() { return State().instanceT.IsAlive(); }

    static T* GetSingleton(bool autoCreate)
    {
        auto& s = State();
        if (T* live = s.instanceT.Get()) return live;
        T* result = nullptr;
        // After the last registered instance is destroyed, nothing is created and the result is
        // null, so callers of Instance must allow for null. An instance that registers later is
        // still found through instanceT above.
        if (autoCreate && !s.destroySingletonCalled) {
            Engine::GameObject* go = Engine::GameObject::Create(TypeName());
            go->AddComponent<T>();
            go->GetTransform()->SetParent(AutocreateRoot());
            CustomDebug::LogWarning("Create singleton : " + TypeName());
            result = go->GetComponent<T>();
            if (!result) CustomDebug::LogError("Auto created object does not have component " + TypeName());
        }
        s.instanceT = result;
        return result;
    }

    // Back to the start of the process (tests only).
    static void ResetForTests() { State() = StateT{}; }

private:
    static constexpr const char* kRootName = "AutoSingletons";
    static std::string TypeName() { return Engine::TypeOf<T>()->Name(); }

    struct StateT {
        Engine::Handle<T> instanceT;
        int globalInstanceCount = 0;
        bool destroySingletonCalled = false;
        Engine::Handle<Engine::Transform> autoCreateRoot;
    };
    // A static local in a class template gives one separate state per T, built on first use.
    static StateT& State()
    {
        static StateT state;
        return state;
    }
};

// T must be the deriving class itself, because OnCreated casts this to T with a static_cast.
template <class T>
class SingletonComponent : public Engine::MonoBehaviour, public ISingletonComponent {
public:
    static T* Instance() { return AutoSingleton<T>::GetSingleton(true); }
    static bool HasFoundInstance() { return AutoSingleton<T>::HasFoundInstance(); }
    static T* InstanceIfExist() { return AutoSingleton<T>::GetSingleton(false); }

    bool IsSingletonObject() const override { return true; }

    // Subclasses that extend these call the base first: only the base keeps the registry.
    void Awake() override { OnCreated(); }
    void OnDestroy() override { OnDestroyed(); }

protected:
    virtual void OnCreated()
    {
        if (IsSingletonObject()) AutoSingleton<T>::InternalRegister(static_cast<T*>(this));
    }
    virtual void OnDestroyed()
    {
        // IsSingletonObject must answer the same here as it did in OnCreated, or
        // globalInstanceCount no longer matches the live instances.
        if (IsSingletonObject()) AutoSingleton<T>::InternalUnregister();
    }
};

} // namespace Corvel
