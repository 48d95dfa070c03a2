// The framework's general object pool: named pools under one process-wide manager,
// each keeping one group of reusable units per template. A unit is taken from its
// group (a resting one reused, else a new one made from the template) and restored to
// it when its user is done; scene objects rest under the inactive "Idle" anchor and
// work under the "Work" anchor. Main thread only.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Objects.h"
#include "engine/types/Object.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Corvel {

enum class PoolUnitStateType : std::int32_t { None = 0, Idle = 1, Work = 2 };

// Called on the components of a scene object that implement it when the object goes
// back to its pool.
class IPoolRestorable {
public:
    virtual ~IPoolRestorable() = default;
    virtual void Restore() = 0;
};

// What a take gives: a pointer for scene objects and components, a shared object otherwise.
template <class T>
using PoolPtr = std::conditional_t<std::is_base_of_v<Engine::SceneObject, T>, T*, std::shared_ptr<T>>;

class UnitGroup;
class Pool;
class PoolManager;

class PoolUnit final {
public:
    PoolUnit(Engine::SceneObject* sceneTarget, Engine::ObjectPtr plainTarget);

    PoolUnitStateType State = PoolUnitStateType::Idle;
    UnitGroup* parentList = nullptr;

    // The pooled object; nullptr once a scene target was destroyed.
    Engine::Object* Target() const;
    // The scene object the target is or belongs to.
    Engine::GameObject* TargetObject() const;
    const Engine::Object* Identity() const { return identity_; }
    // Back to its group (nothing without one).
    void Restore();

    template <class T>
    PoolPtr<T> TargetAs() const
    {
        if constexpr (std::is_base_of_v<Engine::SceneObject, T>) return dynamic_cast<T*>(Target());
        else return std::dynamic_pointer_cast<T>(plainTarget_);
    }

private:
    Engine::Handle<Engine::SceneObject> sceneTarget_;
    Engine::ObjectPtr plainTarget_;
    const Engine::Object* identity_ = nullptr;
};

class UnitGroup final {
public:
    explicit UnitGroup(Pool* pool) : pool_(pool) {}

    // Set once: a component sets its object, a scene object itself; anything else
    // leaves it unset. A second call logs "You can't reset the template!".
    void SetTemplate(const Engine::Object* source);
    Engine::GameObject* Template() const { return template_.Get(); }

    template <class T>
    PoolPtr<T> Take()
    {
        std::shared_ptr<PoolUnit> unit = TakeUnit(MakeFactory<T>());
        if (!unit) return PoolPtr<T>{};
        return unit->TargetAs<T>();
    }
    // Only a working unit goes back: to the end of the idle list, its object reset
    // through IPoolRestorable and parked under the idle anchor.
    void Restore(PoolUnit& unit);
    // Destroys the resting units, and the working ones when asked; true when no unit
    // is left at work.
    bool Clear(bool clearWorkList);

    const std::vector<std::shared_ptr<PoolUnit>>& IdleList() const { return idleList_; }
    const std::vector<std::shared_ptr<PoolUnit>>& WorkList() const { return workList_; }

private:
    using Factory = std::function<std::shared_ptr<PoolUnit>(UnitGroup&)>;

    template <class T>
    static Factory MakeFactory()
    {
        return [](UnitGroup& group) -> std::shared_ptr<PoolUnit> {
            if constexpr (std::is_same_v<T, Engine::GameObject> || std::is_same_v<T, Engine::Component>) {
                Engine::GameObject* source = group.template_.Get();
                if (!source) return nullptr;
                Engine::GameObject* copy = Engine::Instantiate(source);
                if (!copy) return nullptr;
                if constexpr (std::is_same_v<T, Engine::GameObject>) return std::make_shared<PoolUnit>(copy, nullptr);
                else return std::make_shared<PoolUnit>(copy->GetComponent<Engine::Component>(), nullptr);
            } else if constexpr (!std::is_base_of_v<Engine::SceneObject, T> && std::is_base_of_v<Engine::Object, T> &&
                                 std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
                return std::make_shared<PoolUnit>(nullptr, std::make_shared<T>());
            } else {
                return nullptr; // other scene classes cannot be made without a template copy
            }
        };
    }

    std::shared_ptr<PoolUnit> TakeUnit(const Factory& make);
    void ClearList(std::vector<std::shared_ptr<PoolUnit>>& list);

    Pool* pool_;
    std::vector<std::shared_ptr<PoolUnit>> idleList_;
    std::vector<std::shared_ptr<PoolUnit>> workList_;
    Engine::Handle<Engine::GameObject> template_;
    bool templateSet_ = false;
};

class Pool {
public:
    explicit Pool(PoolManager* manager) : poolManager_(manager) {}
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    Engine::GameObject* TakeSceneObject(Engine::GameObject* sourceTemplate);
    template <class T>
    PoolPtr<T> TakeObject(const Engine::Object* sourceTemplate)
    {
        return GetOrMakeGroup(KeyOf(sourceTemplate), sourceTemplate).template Take<T>();
    }
    // False when the target is no unit of this pool.
    bool Restore(const Engine::Object* target);
    // Clears the template's group; forgets it when nothing of it is at work.
    void ClearGroup(const Engine::Object* sourceTemplate, bool clearWorkList);
    // Clears every group; true when every group was forgotten.
    bool Clear(bool clearWorkList);

    std::int32_t CreatedCount() const { return createdCount_; }
    void SetCreatedCount(std::int32_t value) { createdCount_ = value; }
    PoolManager* Manager() const { return poolManager_; }
    std::size_t GroupCount() const { return poolCache_.size(); }
    UnitGroup* FindGroup(const Engine::Object* sourceTemplate) const;

    // An engine object's instance id; any other object's address.
    static std::int64_t KeyOf(const Engine::Object* sourceTemplate);

private:
    friend class UnitGroup;
    UnitGroup& GetOrMakeGroup(std::int64_t key, const Engine::Object* sourceTemplate);

    PoolManager* poolManager_;
    std::map<std::int64_t, std::unique_ptr<UnitGroup>> poolCache_;
    std::unordered_map<const Engine::Object*, PoolUnit*> unitGroupMark_;
    std::int32_t createdCount_ = 0;
};

class PoolManager {
public:
    static constexpr const char* DefaultPoolName = "Pool";

    // Made on first access: a scene object "PoolManager" with the children "Work" and
    // "Idle" (inactive). The manager lives until the engine shuts down.
    static PoolManager& Instance();

    Corvel::Pool& DefaultPool();
    Corvel::Pool& MakePool(const std::string& poolName);
    Corvel::Pool* GetPool(const std::string& poolName);
    void ClearPoolGroup(const std::string& poolName, Engine::GameObject* sourceTemplate, bool clearWorkList);
    void ClearGroup(const std::string& poolName, const Engine::Object* sourceTemplate, bool clearWorkList);
    // Forgets the pool when it is absent or fully cleared.
    void ClearPool(const std::string& poolName, bool clearWorkList);

    Engine::Transform* WorkAnchor() const { return workAnchor_.Get(); }
    Engine::Transform* IdleAnchor() const { return idleAnchor_.Get(); }

    PoolManager();
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

private:
    std::map<std::string, std::unique_ptr<Corvel::Pool>> pools_;
    Engine::Handle<Engine::Transform> workAnchor_;
    Engine::Handle<Engine::Transform> idleAnchor_;
};

} // namespace Corvel
