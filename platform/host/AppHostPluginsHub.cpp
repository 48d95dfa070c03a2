/*
 * Keeps plugins in two structures that must agree: a map from exact run-time type to plugin, which
 * enforces uniqueness and answers lookups, and a list of per-layer chunks, which gives the running
 * order. Adding and removing touch both. Removal asks the plugin for its layer again to find the
 * chunk, so Layer() must return the same value for as long as the plugin is registered.
 */
#include "platform/host/AppHostPluginsHub.h"

#include "engine/types/Exceptions.h"

#include <algorithm>
#include <typeindex>

namespace Corvel {

Engine::TypeId AppHostPluginsHub::TypeOfPlugin(const IAppHostPlugin& plugin)
{
    // On a reference to a polymorphic object typeid yields the most derived type, so a plugin and
    // a subclass of it have different keys and can be registered side by side.
    return Engine::TypeRegistry::FromCpp(std::type_index(typeid(plugin)));
}

AppHostPluginPtr AppHostPluginsHub::Chunk::Get(Engine::TypeId type) const
{
    if (!type) return nullptr;
    for (const auto& plugin : plugins_)
        if (TypeOfPlugin(*plugin) == type) return plugin;
    return nullptr;
}

bool AppHostPluginsHub::Chunk::Remove(const AppHostPluginPtr& plugin)
{
    auto it = std::find(plugins_.begin(), plugins_.end(), plugin);
    if (it == plugins_.end()) return false;
    plugins_.erase(it);
    return true;
}

bool AppHostPluginsHub::Chunk::Remove(Engine::TypeId type)
{
    auto it = std::find_if(plugins_.begin(), plugins_.end(), [type](const AppHostPluginPtr& p) { return TypeOfPlugin(*p) == type; });
    if (it == plugins_.end()) return false;
    plugins_.erase(it);
    return true;
}

void AppHostPluginsHub::AddPlugin(AppHostPluginPtr plugin)
{
    if (!plugin) return;
    const Engine::TypeId type = TypeOfPlugin(*plugin);
    if (uniquePlugins_.count(type))
        throw Engine::InvalidOperationException("Failed to add plugin of type '" + type->FullName() + "' because it already exists.");
    uniquePlugins_.emplace(type, plugin);
    const AppHostLayer layer = plugin->Layer();
    ChunkPtr chunk = GetChunk(layer);
    if (!chunk) {
        chunk = std::make_shared<Chunk>(layer);
        chunks_.push_back(chunk);
        // The new chunk sits at the end whatever its layer: with 100 and 0 present, adding 90
        // gives 100, 0, 90 until Chunks() sorts the list to 100, 90, 0.
        isSorted_ = false;
    }
    chunk->Add(std::move(plugin));
}

AppHostPluginPtr AppHostPluginsHub::GetPlugin(Engine::TypeId type) const
{
    auto it = uniquePlugins_.find(type);
    return it == uniquePlugins_.end() ? nullptr : it->second;
}

bool AppHostPluginsHub::ContainsPlugin(const AppHostPluginPtr& plugin) const
{
    return plugin && GetPlugin(TypeOfPlugin(*plugin)) == plugin;
}

bool AppHostPluginsHub::ContainsPlugin(Engine::TypeId type) const { return uniquePlugins_.count(type) != 0; }

bool AppHostPluginsHub::RemovePlugin(const AppHostPluginPtr& plugin)
{
    if (!plugin) return false;
    uniquePlugins_.erase(TypeOfPlugin(*plugin));
    ChunkPtr chunk = GetChunk(plugin->Layer());
    if (!chunk || !chunk->Remove(plugin)) return false;
    DropIfEmpty(chunk);
    return true;
}

bool AppHostPluginsHub::RemovePlugin(Engine::TypeId type)
{
    auto it = uniquePlugins_.find(type);
    if (it == uniquePlugins_.end()) return false;
    // Read before the erase, which invalidates the iterator.
    const AppHostLayer layer = it->second->Layer();
    uniquePlugins_.erase(it);
    ChunkPtr chunk = GetChunk(layer);
    if (!chunk || !chunk->Remove(type)) return false;
    DropIfEmpty(chunk);
    return true;
}

AppHostPluginsHub::ChunkPtr AppHostPluginsHub::GetChunk(AppHostLayer layer) const
{
    // Application and Default are both 0, so plugins of either share one chunk.
    for (const auto& chunk : chunks_)
        if (chunk->Layer() == layer) return chunk;
    return nullptr;
}

void AppHostPluginsHub::Clear()
{
    uniquePlugins_.clear();
    chunks_.clear();
    isSorted_ = true;
}

// The result refers to the live list, so adding or removing plugins while looping over it can
// break the loop; CommonAppHost::Start takes a copy for that reason.
const std::vector<AppHostPluginsHub::ChunkPtr>& AppHostPluginsHub::Chunks()
{
    if (!isSorted_) {
        std::stable_sort(chunks_.begin(), chunks_.end(), [](const ChunkPtr& a, const ChunkPtr& b) { return a->Layer() > b->Layer(); });
        isSorted_ = true;
    }
    return chunks_;
}

void AppHostPluginsHub::DropIfEmpty(const ChunkPtr& chunk)
{
    if (chunk->Count() != 0) return;
    // Erasing keeps the remaining chunks in their relative order, so the sorted flag can stay as
    // it is.
    chunks_.erase(std::find(chunks_.begin(), chunks_.end(), chunk));
}

} // namespace Corvel
