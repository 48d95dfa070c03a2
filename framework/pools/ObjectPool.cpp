/*
 * Lends out objects and takes them back for reuse. The manager holds pools by name, a pool holds
 * one group per template, and a group moves units between an idle and a work list. Taking reuses
 * an idle unit or makes a new one, while restoring starts from the object, finds its unit in the
 * pool's map and goes on to the unit's group. Scene objects are also moved between the Work and
 * Idle anchors. Groups update the pool's count and map directly.
 */
#include "framework/pools/ObjectPool.h"

#include "engine/core/Runtime.h"
#include "framework/common/CustomDebug.h"

namespace Corvel {

// ---------------------------------------------------------------- units

PoolUnit::PoolUnit(Engine::SceneObject* sceneTarget, Engine::ObjectPtr plainTarget)
    : sceneTarget_(sceneTarget), plainTarget_(std::move(plainTarget))
{
    // Stored as a plain address, so the unit can still be found and erased from the pool's map
    // after its scene object has been destroyed.
    identity_ = sceneTarget ? static_cast<const Engine::Object*>(sceneTarget) : plainTarget_.get();
}

Engine::Object* PoolUnit::Target() const
{
    if (plainTarget_) return plainTarget_.get();
    return sceneTarget_.Get();
}

Engine::GameObject* PoolUnit::TargetObject() const
{
    Engine::SceneObject* live = sceneTarget_.Get();
    // A component stands for the game object that owns it. Plain targets and destroyed scene
    // objects give null, and callers then skip parenting and destruction.
    if (auto* go = dynamic_cast<Engine::GameObject*>(live)) return go;
    if (auto* component = dynamic_cast<Engine::Component*>(live)) return component->GetGameObject();
    return nullptr;
}

void PoolUnit::Restore()
{
    if (parentList) parentList->Restore(*this);
}

// ---------------------------------------------------------------- groups

void UnitGroup::SetTemplate(const Engine::Object* source)
{
    if (templateSet_) {
        CustomDebug::LogError("You can't reset the template!");
        return;
    }
    if (!source) return;
    // A component is reduced to its game object. A source that is neither leaves the template
    // unset, so a later call can still set it.
    if (auto* component = dynamic_cast<const Engine::Component*>(source)) {
        template_ = component->GetGameObject();
        templateSet_ = true;
    } else if (auto* go = dynamic_cast<const Engine::GameObject*>(source)) {
        template_ = const_cast<Engine::GameObject*>(go);
        templateSet_ = true;
    }
}

std::shared_ptr<PoolUnit> UnitGroup::TakeUnit(const Factory& make)
{
    std::shared_ptr<PoolUnit> unit;
    if (!idleList_.empty()) {
        // The unit that has rested longest goes out first, since Restore appends at the back.
        unit = idleList_.front();
        idleList_.erase(idleList_.begin());
        if (!unit || !unit->Target()) return nullptr; // a resting object someone destroyed
    } else {
        unit = make(*this);
        // Checked before the unit is counted or mapped, so a failed factory call leaves the group
        // and pool unchanged.
        if (!unit || !unit->Target()) return nullptr;
        unit->parentList = this;
        ++pool_->createdCount_;
        // Lets Pool::Restore find the unit when the caller has only the object.
        pool_->unitGroupMark_[unit->Identity()] = unit.get();
    }
    workList_.push_back(unit);
    unit->State = PoolUnitStateType::Work;
    if (Engine::GameObject* go = unit->TargetObject()) go->GetTransform()->SetParent(pool_->Manager()->WorkAnchor());
    return unit;
}

void UnitGroup::Restore(PoolUnit& unit)
{
    // Makes a second Restore of the same unit do nothing, so it can't enter the idle list twice.
    if (unit.State != PoolUnitStateType::Work) return;
    auto it = std::find_if(workList_.begin(), workList_.end(), [&](const auto& u) { return u.get() == &unit; });
    if (it == workList_.end()) return;
    // Keeps the unit alive between the two lists; the work list may hold its last owner, and unit
    // is only a reference.
    std::shared_ptr<PoolUnit> held = *it;
    workList_.erase(it);
    idleList_.push_back(held);
    // Set before the callbacks, so a component that restores the same unit again from its own
    // Restore is stopped by the state check.
    unit.State = PoolUnitStateType::Idle;
    if (Engine::GameObject* go = unit.TargetObject()) {
        // Components reset themselves while the object is still under the Work anchor; only then
        // does it move under the inactive Idle anchor.
        for (IPoolRestorable* restorable : go->GetComponents<IPoolRestorable>()) restorable->Restore();
        go->GetTransform()->SetParent(pool_->Manager()->IdleAnchor());
    }
}

void UnitGroup::ClearList(std::vector<std::shared_ptr<PoolUnit>>& list)
{
    while (!list.empty()) {
        std::shared_ptr<PoolUnit> unit = list.back();
        // Uses the stored identity, so the entry goes even when the target no longer exists.
        pool_->unitGroupMark_.erase(unit->Identity());
        if (Engine::GameObject* go = unit->TargetObject()) Engine::Destroy(go);
        --pool_->createdCount_;
        list.pop_back();
    }
}

bool UnitGroup::Clear(bool clearWorkList)
{
    ClearList(idleList_);
    if (clearWorkList) ClearList(workList_);
    // True tells the pool that it may delete this group. Units still lent out point back to it
    // through parentList, so until they return the group must stay.
    return workList_.empty();
}

// ---------------------------------------------------------------- pools

std::int64_t Pool::KeyOf(const Engine::Object* sourceTemplate)
{
    // Scene objects are keyed by instance ID and plain objects by address, so a plain template
    // must stay at the same address for its group to be found.
    if (auto* so = dynamic_cast<const Engine::SceneObject*>(sourceTemplate)) return so->GetInstanceID();
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(sourceTemplate));
}

UnitGroup& Pool::GetOrMakeGroup(std::int64_t key, const Engine::Object* sourceTemplate)
{
    auto it = poolCache_.find(key);
    if (it != poolCache_.end()) return *it->second;
    auto group = std::make_unique<UnitGroup>(this);
    group->SetTemplate(sourceTemplate);
    // The map owns groups through unique_ptr, so their addresses hold when the map grows and the
    // parentList pointers stay valid.
    return *poolCache_.emplace(key, std::move(group)).first->second;
}

UnitGroup* Pool::FindGroup(const Engine::Object* sourceTemplate) const
{
    auto it = poolCache_.find(KeyOf(sourceTemplate));
    return it == poolCache_.end() ? nullptr : it->second.get();
}

Engine::GameObject* Pool::TakeSceneObject(Engine::GameObject* sourceTemplate)
{
    const std::int64_t key = sourceTemplate ? sourceTemplate->GetInstanceID() : 0;
    return GetOrMakeGroup(key, sourceTemplate).Take<Engine::GameObject>();
}

bool Pool::Restore(const Engine::Object* target)
{
    auto it = unitGroupMark_.find(target);
    if (it == unitGroupMark_.end()) return false;
    it->second->Restore();
    // Means the object belongs to this pool, not that it moved: an object already idle gives true
    // as well.
    return true;
}

void Pool::ClearGroup(const Engine::Object* sourceTemplate, bool clearWorkList)
{
    auto it = poolCache_.find(KeyOf(sourceTemplate));
    if (it == poolCache_.end()) return;
    if (it->second->Clear(clearWorkList)) poolCache_.erase(it);
}

bool Pool::Clear(bool clearWorkList)
{
    for (auto it = poolCache_.begin(); it != poolCache_.end();) {
        // Erasing returns the next iterator; advancing an erased one would be undefined.
        if (it->second->Clear(clearWorkList)) it = poolCache_.erase(it);
        else ++it;
    }
    return poolCache_.empty();
}

// ---------------------------------------------------------------- manager

namespace {

std::unique_ptr<PoolManager>& ManagerSlot()
{
    static std::unique_ptr<PoolManager> slot;
    // The anchors die with the engine's scenes, so the manager goes with them.
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { ManagerSlot().reset(); }), true);
    (void)hooked;
    return slot;
}

} // namespace

PoolManager& PoolManager::Instance()
{
    auto& slot = ManagerSlot();
    // Created on first use, and again if asked for after shutdown has emptied the slot.
    if (!slot) slot = std::make_unique<PoolManager>();
    return *slot;
}

PoolManager::PoolManager()
{
    Engine::GameObject* root = Engine::GameObject::Create("PoolManager");
    auto makeAnchor = [root](const char* name) {
        Engine::GameObject* anchor = Engine::GameObject::Create(name);
        Engine::Transform* t = anchor->GetTransform();
        t->SetParent(root->GetTransform(), false);
        t->SetLocalPosition(Engine::Vector3::zero);
        t->SetLocalScale(Engine::Vector3::one);
        t->SetLocalRotation(Engine::Quaternion::identity);
        return anchor;
    };
    workAnchor_ = makeAnchor("Work")->GetTransform();
    Engine::GameObject* idle = makeAnchor("Idle");
    // Resting objects sit under an inactive parent; taking one moves it to the Work anchor, which
    // is not deactivated here.
    idle->SetActive(false);
    idleAnchor_ = idle->GetTransform();
}

Pool& PoolManager::DefaultPool() { return MakePool(DefaultPoolName); }

Pool& PoolManager::MakePool(const std::string& poolName)
{
    auto it = pools_.find(poolName);
    if (it == pools_.end()) it = pools_.emplace(poolName, std::make_unique<Corvel::Pool>(this)).first;
    return *it->second;
}

// Never creates a pool, so clearing an unknown name does not bring an empty one into being.
Pool* PoolManager::GetPool(const std::string& poolName)
{
    auto it = pools_.find(poolName);
    return it == pools_.end() ? nullptr : it->second.get();
}

void PoolManager::ClearPoolGroup(const std::string& poolName, Engine::GameObject* sourceTemplate, bool clearWorkList)
{
    if (Corvel::Pool* pool = GetPool(poolName)) pool->ClearGroup(sourceTemplate, clearWorkList);
}

void PoolManager::ClearGroup(const std::string& poolName, const Engine::Object* sourceTemplate, bool clearWorkList)
{
    if (Corvel::Pool* pool = GetPool(poolName)) pool->ClearGroup(sourceTemplate, clearWorkList);
}

void PoolManager::ClearPool(const std::string& poolName, bool clearWorkList)
{
    Corvel::Pool* pool = GetPool(poolName);
    // A pool with units still lent out stays, because their groups are needed when they come back.
    // For an unknown name the erase does nothing.
    if (!pool || pool->Clear(clearWorkList)) pools_.erase(poolName);
}

} // namespace Corvel
