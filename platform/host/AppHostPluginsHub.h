// The host's plugins: at most one per exact run-time type, grouped in one chunk per
// layer. Enumerating the hub (Chunks) sorts its chunks first, highest layer first; a
// chunk keeps its plugins in the order they were added and exists only while it holds
// one.
#pragma once

#include "platform/host/AppHost.h"

#include <unordered_map>
#include <vector>

namespace Corvel {

class IAppHostPluginsHubChunk {
public:
    virtual ~IAppHostPluginsHubChunk() = default;
    virtual AppHostLayer Layer() const = 0;
    virtual int Count() const = 0;
    // The first plugin of exactly that type, or null (also for a null type).
    virtual AppHostPluginPtr Get(Engine::TypeId type) const = 0;
    // In insertion order.
    virtual const std::vector<AppHostPluginPtr>& Plugins() const = 0;

    template <class T>
    std::shared_ptr<T> Get() const
    {
        return std::dynamic_pointer_cast<T>(Get(Engine::TypeOf<T>()));
    }
};

class AppHostPluginsHub {
public:
    class Chunk final : public IAppHostPluginsHubChunk {
    public:
        explicit Chunk(AppHostLayer layer) : layer_(layer) {}

        AppHostLayer Layer() const override { return layer_; }
        int Count() const override { return static_cast<int>(plugins_.size()); }
        AppHostPluginPtr Get(Engine::TypeId type) const override;
        const std::vector<AppHostPluginPtr>& Plugins() const override { return plugins_; }
        using IAppHostPluginsHubChunk::Get;

        void Add(AppHostPluginPtr plugin) { plugins_.push_back(std::move(plugin)); }
        bool Remove(const AppHostPluginPtr& plugin);
        // The first plugin of exactly that type; true when one was removed.
        bool Remove(Engine::TypeId type);
        template <class T>
        bool Remove()
        {
            return Remove(Engine::TypeOf<T>());
        }
        void Clear() { plugins_.clear(); }

    private:
        std::vector<AppHostPluginPtr> plugins_;
        AppHostLayer layer_;
    };

    using ChunkPtr = std::shared_ptr<Chunk>;

    // The exact run-time type of a plugin, as the hub keys it.
    static Engine::TypeId TypeOfPlugin(const IAppHostPlugin& plugin);

    // Null is ignored; a second plugin of one exact type raises
    // Engine::InvalidOperationException "Failed to add plugin of type '{0}' because it
    // already exists." with the type's full name.
    void AddPlugin(AppHostPluginPtr plugin);

    AppHostPluginPtr GetPlugin(Engine::TypeId type) const;
    template <class T>
    std::shared_ptr<T> GetPlugin() const
    {
        return std::dynamic_pointer_cast<T>(GetPlugin(Engine::TypeOf<T>()));
    }

    // True when the plugin registered for the plugin's exact type is this very object.
    bool ContainsPlugin(const AppHostPluginPtr& plugin) const;
    bool ContainsPlugin(Engine::TypeId type) const;
    template <class T>
    bool ContainsPlugin() const
    {
        return ContainsPlugin(Engine::TypeOf<T>());
    }

    // Drops the registration of the plugin's exact type, then the plugin from its
    // layer's chunk; false for null, or when that chunk does not hold the plugin.
    bool RemovePlugin(const AppHostPluginPtr& plugin);
    // Drops the type's registration, then the first plugin of exactly that type from the
    // registered plugin's layer; false when the type is not registered.
    bool RemovePlugin(Engine::TypeId type);
    template <class T>
    bool RemovePlugin()
    {
        return RemovePlugin(Engine::TypeOf<T>());
    }

    ChunkPtr GetChunk(AppHostLayer layer) const;
    bool ContainsChunk(AppHostLayer layer) const { return GetChunk(layer) != nullptr; }
    void Clear();

    // The chunks, highest layer first.
    const std::vector<ChunkPtr>& Chunks();

private:
    void DropIfEmpty(const ChunkPtr& chunk);

    std::vector<ChunkPtr> chunks_;
    std::unordered_map<Engine::TypeId, AppHostPluginPtr> uniquePlugins_;
    bool isSorted_ = true;
};

} // namespace Corvel
