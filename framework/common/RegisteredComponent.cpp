/*
 * Keeps lists of components by type, so that callers can ask for all registered components of a
 * type. Awake enters a component under its own type and the base types up to its registry base;
 * OnDestroy takes it out again. The types used are remembered in the component, and Unregister
 * relies on that record instead of walking the types again.
 */
#include "framework/common/RegisteredComponent.h"

#include "engine/core/Runtime.h"
#include "engine/content/Serialization.h"

#include <algorithm>
#include <unordered_map>

namespace Corvel {

namespace {

struct Registry {
    std::unordered_map<Engine::TypeId, std::vector<RegisteredComponent*>> lists;
};

Registry& R()
{
    // Made on first use and never deleted, so a component destroyed late can still reach it; after
    // the shutdown clearing, Unregister just finds no list.
    static Registry* registry = [] {
        auto* made = new Registry();
        // Scenes go at shutdown; no list may outlive their components.
        Engine::Runtime::ShuttingDown().Connect([made] { made->lists.clear(); });
        return made;
    }();
    return *registry;
}

const std::vector<RegisteredComponent*> kNone;

} // namespace

Engine::TypeId RegisteredComponent::RegistryBaseType() const { return Engine::TypeOf<RegisteredComponent>(); }

void RegisteredComponent::Awake() { RegisteredComponentController::Register(this); }

void RegisteredComponent::OnDestroy() { RegisteredComponentController::Unregister(this); }

void RegisteredComponentController::Register(RegisteredComponent* component)
{
    if (!component || component->IsRegistered()) return;
    const Engine::TypeId base = component->RegistryBaseType();
    auto& under = component->registeredUnder_;
    bool reachedBase = false;
    for (Engine::TypeId t = component->GetType(); t; t = t->BaseType()) {
        under.push_back(t);
        if (t == base) {
            reachedBase = true;
            break;
        }
    }
    // The base may lie off the BaseType chain. The whole chain has then been recorded, and the
    // base is added when the component is an instance of it.
    if (!reachedBase && base && base->IsInstance(component)) under.push_back(base);
    for (Engine::TypeId t : under) R().lists[t].push_back(component);
}

void RegisteredComponentController::Unregister(RegisteredComponent* component)
{
    if (!component) return;
    auto& lists = R().lists;
    for (Engine::TypeId t : component->registeredUnder_) {
        auto it = lists.find(t);
        if (it == lists.end()) continue;
        auto& list = it->second;
        if (auto at = std::find(list.begin(), list.end(), component); at != list.end()) list.erase(at);
    }
    component->registeredUnder_.clear();
}

std::vector<RegisteredComponent*> RegisteredComponentController::GetAllOfType(Engine::TypeId type)
{
    return ListOf(type);
}

// The reference is to the live list, which Register and Unregister change; a caller that may
// create or destroy components while iterating needs the copy from GetAllOfType.
const std::vector<RegisteredComponent*>& RegisteredComponentController::ListOf(Engine::TypeId type)
{
    auto& lists = R().lists;
    auto it = lists.find(type);
    return it == lists.end() ? kNone : it->second;
}

// A component counts once for each type it is listed under, so one entered under three types adds
// 3.
std::size_t RegisteredComponentController::EntryCount()
{
    std::size_t count = 0;
    for (const auto& [type, list] : R().lists) count += list.size();
    return count;
}

} // namespace Corvel

BRIM_COMPONENT(Corvel::RegisteredComponent, "Modules.Corvel")
