/*
 * Walks and edits a tree of typed values addressed by dotted keys, and sets up the shared service
 * in front of it. The typed templates in the header come down to Find for reading and SetAny for
 * writing; both split the key, step through the child nodes and use the last part as the value's
 * name. DataStateService holds its tree by shared pointer, so a service started later can adopt
 * the tree of an earlier one.
 */
#include "framework/storage/DataState.h"

#include "engine/content/Serialization.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/startup/Services.h"

#include <algorithm>

namespace Corvel {

// The result has at least one part, so callers may use parts.back() unchecked: "a.b" gives "a" and
// "b", and an empty key gives one empty part. Empty parts are kept, so "a..b" gives three.
std::vector<std::string> DataState::Split(const std::string& key)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto dot = key.find('.', start);
        parts.push_back(key.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// The pointer leads into the tree itself and holds until that entry is removed; a lookup creates
// no nodes.
const std::any* DataState::Find(const std::string& valueName) const
{
    auto parts = Split(valueName);
    const StateLeaf* node = &leaf_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = node->leaves.find(parts[i]);
        if (it == node->leaves.end()) return nullptr;
        node = it->second.get();
    }
    auto it = node->values.find(parts.back());
    return it == node->values.end() ? nullptr : &it->second;
}

void DataState::SetAny(const std::string& valueName, std::any value, const std::any& oldValue)
{
    auto parts = Split(valueName);
    StateLeaf* node = &leaf_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // Missing nodes are made on the way. Values and leaves are separate maps, so "app" can
        // hold a value and still be the parent of "app.gold".
        auto& child = node->leaves[parts[i]];
        if (!child) {
            child = std::make_unique<StateLeaf>();
            child->parent = node;
        }
        node = child.get();
    }
    node->values[parts.back()] = value;
    // A callback may add or remove listeners, which would invalidate a loop over listeners_, so
    // copies are called; a listener removed during the round is still called.
    std::vector<StateListener> snapshot;
    for (const auto& l : listeners_)
        if (l.ListenValue == valueName) snapshot.push_back(l);
    for (const auto& l : snapshot)
        if (l.UpdateCallback) l.UpdateCallback(oldValue, value);
}

void DataState::Remove(const std::string& valueName)
{
    auto parts = Split(valueName);
    StateLeaf* node = &leaf_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = node->leaves.find(parts[i]);
        if (it == node->leaves.end()) return;
        node = it->second.get();
    }
    auto it = node->values.find(parts.back());
    if (it == node->values.end()) return;
    node->values.erase(it);
    node->leaves.erase(parts.back());
}

void DataState::AddListener(const std::string& valueName, StateCallback callback)
{
    // The group is fixed here, so a later Listen() affects only listeners added after it.
    listeners_.push_back({std::move(callback), currentGroup_, valueName});
}

void DataState::RemoveListener(const std::string& valueName)
{
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const StateListener& l) { return l.ListenValue == valueName; });
    if (it != listeners_.end()) listeners_.erase(it);
}

std::vector<DataState::StateListener> DataState::GetListeners(const std::string& valueName) const
{
    std::vector<StateListener> out;
    for (const auto& l : listeners_)
        if (l.ListenValue == valueName) out.push_back(l);
    return out;
}

void DataState::Stop(const std::string& groupName)
{
    std::erase_if(listeners_, [&](const StateListener& l) { return l.GroupName == groupName; });
}

namespace {

std::shared_ptr<IDataStateService>& Cached()
{
    static std::shared_ptr<IDataStateService> instance;
    return instance;
}

} // namespace

std::shared_ptr<IDataStateService> DataStateService::Instance()
{
    auto& cached = Cached();
    if (cached) return cached;
    if (auto registered = Modules::General::Services::GetService<IDataStateService>()) return cached = registered;
    auto made = std::make_shared<DataStateService>();
    cached = made;
    Corvel::Ioc::CreateService<IDataStateService>(*Modules::General::Services::Container())
        .BindTo<IDataStateService>()
        .SetImplementationInstance(made)
        .AsSingleton();
    return cached;
}

// Should run before this service is used: adopting an earlier tree replaces its own without
// merging.
void DataStateService::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                                         OnError)
{
    std::shared_ptr<IDataStateService> inUse = Corvel::Ioc::GetService<IDataStateService>(*container);
    if (!inUse) inUse = Cached();
    if (!inUse) {
        Cached() = std::dynamic_pointer_cast<IDataStateService>(shared_from_this());
    } else if (auto earlier = std::dynamic_pointer_cast<DataStateService>(inUse); earlier && earlier.get() != this) {
        // Registered over the earlier service next: keep one tree, so neither door
        // sees values or listeners the other one lacks.
        state_ = earlier->state_;
    }
    if (onCompleteCallback) onCompleteCallback();
}

void DataStateService::Remove(const std::string& path)
{
    // Get falls back to the preferences for a path the tree lacks, so clearing only the tree would
    // let a saved value come back.
    Engine::PlayerPrefs::DeleteKey(path);
    state_->Remove(path);
}

// Empties the cache only; a service still in the registry is found again by the next Instance().
void DataStateService::ResetForTests() { Cached().reset(); }

} // namespace Corvel

BRIM_INTERFACE(Corvel::IDataStateService, "Modules.Corvel.DataState")
BRIM_TYPE(Corvel::DataStateService, "Modules.Corvel.DataState",
          .Implements<Corvel::IDataStateService, Modules::General::IInitializableService>()
          .Attribute(Modules::General::InitQueueServiceAttribute(-667, Engine::TypeOf<Corvel::IDataStateService>())))
