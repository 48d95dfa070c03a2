// Asset links: references from settings assets and content records to project files
// by GUID. The build writes the table "guids" into the streaming assets (GUID ->
// project path such as "content/Resources/Icons/coin.json"); GUIDMapper reads it once
// per process, and a link turns its GUID into paths on first use and caches them.
//
// A path through a "Resources/" folder loads through the engine's resources (that wins
// when both folders occur); a path through "StreamingAssets/" reads the file by URL.
// A GUID the table lacks gives empty paths, and every load of such a link does nothing.
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/types/Disposable.h"
#include "engine/types/Object.h"
#include "framework/common/AsyncOperationExtension.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace Corvel {

class GUIDMapper {
public:
    static constexpr const char* TableName = "guids";

    // Reads the table unless it has been read; the boot calls it once the engine runs.
    static void RuntimeInitialize();
    // Reads the table once per process (also after a failed read).
    static void Parse();
    // The project path of a GUID; empty (with an information line) when the table lacks it.
    static std::string GUIDToAssetPath(const std::string& guid);

    static bool IsParsed();
    static std::size_t Count();
    // Forgets the table so the next look-up reads it again (tests only).
    static void ResetForTests();
};

// A new copy made from a link: of a prefab (a scene object, owned by its scene like any
// instantiated object) or of a data or text asset (owned by whoever keeps `asset`).
struct AssetInstance {
    Engine::GameObject* gameObject = nullptr;
    Engine::ObjectPtr asset;

    Engine::Object* Get() const { return asset ? asset.get() : static_cast<Engine::Object*>(gameObject); }
    explicit operator bool() const { return Get() != nullptr; }
};

// A loadable, disposable reference to an asset.
class Asset : public Engine::Object, public Engine::IDisposable {
public:
    // Unloads.
    void Dispose() override { Unload(); }
    virtual bool IsLoaded() const = 0;
    virtual void Load() = 0;
    virtual void LoadAsync(std::function<void()> callback) = 0;
    virtual void Unload() = 0;
    // The same object.
    virtual Asset* Copy() { return this; }
};

class AssetLink : public Asset {
public:
    static constexpr const char* RESOURCE_FOLDER = "Resources/";
    static constexpr const char* STREAMING_ASSETS_FOLDER = "StreamingAssets/";

    AssetLink() = default;
    // A link to a known project path: the table is not consulted and the GUID stays empty.
    explicit AssetLink(std::string fullPath);
    // Records nothing at run time: the link has no GUID and no path.
    explicit AssetLink(Engine::Object* asset);
    static AssetLink FromGuid(std::string guid);

    // A copy has its own loaded state (the asynchronous loads in flight keep theirs).
    AssetLink(const AssetLink& other);
    AssetLink& operator=(const AssetLink& other);
    ~AssetLink() override = default;

    // The only stored field.
    std::string assetGUID;
    BRIM_FIELDS(assetGUID)

    const std::string& FullPath();
    bool IsAssetExists() { return !FullPath().empty(); }
    const std::string& ResourcePath();
    bool IsResource() { return !ResourcePath().empty(); }
    const std::string& StreamingAssetPath();
    bool IsStreamingAsset() { return !StreamingAssetPath().empty(); }
    const std::string& CachedWWWStreamingAssetPath();
    const std::string& Name();

    bool IsLoaded() const override;
    void Load() override;
    // Calls back when the load ends; not at all when already loaded or when the link
    // is neither a resource nor a streaming asset.
    void LoadAsync(std::function<void()> callback) override;
    void Unload() override;
    virtual void SetAsset(Engine::Object* asset);

    // The loaded asset (loading it first when needed): a data record or text asset, or
    // the template GameObject of a prefab; nothing for a streaming asset.
    Engine::Object* GetAsset();
    // A record or text asset as T, or a prefab (T = GameObject or a component of its root).
    template <class T>
    Engine::AssetPtr<T> GetAsset();
    // A new copy of the loaded asset: a prefab's copy in the scene, or a data or text
    // asset copied field by field (records it embeds are copied too; references to other
    // assets still name them). Nothing for a streaming asset or when nothing loads.
    AssetInstance GetInstance();
    // The copy as T: a GameObject or a component of its root for a prefab, else a record.
    template <class T>
    Engine::AssetPtr<T> GetInstance();
    std::shared_ptr<StreamingAssetRequest> GetWWW();

    void GetAssetAsync(std::function<void(Engine::Object*)> callback);
    void GetInstanceAsync(std::function<void(AssetInstance)> callback);
    void GetWWWAsync(std::function<void(std::shared_ptr<StreamingAssetRequest>)> callback);

    std::string ToString() const override;

    // What a load produced; shared with the asynchronous loads in flight, so a link that
    // goes away before they finish leaves them nothing to write into but this.
    struct LoadedState {
        Engine::ObjectPtr loadedAsset;
        Engine::Handle<Engine::GameObject> loadedPrefab;
        std::shared_ptr<StreamingAssetRequest> loadedWWW;

        bool IsLoaded() const { return loadedAsset || loadedPrefab.IsAlive() || loadedWWW; }
        Engine::Object* Object() const;
    };

private:
    std::optional<std::string> fullPath_;
    std::optional<std::string> resourcePath_;
    std::optional<std::string> name_;
    std::optional<std::string> streamingAssetPath_;
    std::optional<std::string> cachedWWWStreamingAssetPath_;
    std::shared_ptr<LoadedState> state_ = std::make_shared<LoadedState>();
};

template <class T>
Engine::AssetPtr<T> AssetLink::GetAsset()
{
    Engine::Object* asset = GetAsset();
    if constexpr (std::is_same_v<T, Engine::GameObject>) {
        return dynamic_cast<Engine::GameObject*>(asset);
    } else if constexpr (std::is_base_of_v<Engine::Component, T>) {
        auto* prefab = dynamic_cast<Engine::GameObject*>(asset);
        return prefab ? prefab->GetComponent<T>() : nullptr;
    } else {
        (void)asset;
        return std::dynamic_pointer_cast<T>(state_->loadedAsset);
    }
}

template <class T>
Engine::AssetPtr<T> AssetLink::GetInstance()
{
    AssetInstance made = GetInstance();
    if constexpr (std::is_same_v<T, Engine::GameObject>) {
        return made.gameObject;
    } else if constexpr (std::is_base_of_v<Engine::Component, T>) {
        return made.gameObject ? made.gameObject->GetComponent<T>() : nullptr;
    } else {
        return std::dynamic_pointer_cast<T>(made.asset);
    }
}

} // namespace Corvel
