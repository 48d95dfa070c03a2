// Resources: assets by resource path under content/Resources.
//
// A path has no extension and uses '/' ("Data/Heroes/Data_Heroes"). A ".json" file
// whose top level holds "$type" is a typed asset: a data record, or a prefab when the
// type is "GameObject". Any other ".json", ".txt", ".csv" or ".bytes" file is a
// TextAsset. An asset is loaded once and kept until unloaded. Asking for an asset as
// a class it is not counts as absent. A file that fails to load logs an error naming
// the file and the place, and the load answers missing (and is tried again next time,
// logging again only when the errors changed). A member that maps to no field logs a
// warning naming the file and the member when the file loads.
//
// Data records and text assets come back as std::shared_ptr<T>; prefabs as the
// GameObject* of the template (or T* of a component on its root), which lives in a
// hidden scene and never wakes: copy it with Instantiate.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/types/TypeRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

template <class T>
using AssetPtr = std::conditional_t<std::is_base_of_v<SceneObject, T>, T*, std::shared_ptr<T>>;

// The state of a load in progress; done from the next frame on.
class ResourceRequest final : public Object {
public:
    bool IsDone() const { return done_; }
    float Progress() const { return done_ ? 1.0f : 0.9f; }
    // The loaded object: an asset, or the prefab root as a GameObject.
    ObjectPtr Asset() const { return asset_; }
    GameObject* Prefab() const { return prefab_.Get(); }
    // Called once, on the frame the request completes.
    void OnCompleted(std::function<void(ResourceRequest&)> callback);

private:
    friend struct ContentAccess;
    bool done_ = false;
    ObjectPtr asset_;
    Handle<GameObject> prefab_;
    std::vector<std::function<void(ResourceRequest&)>> callbacks_;
};

class Resources {
public:
    template <class T>
    static AssetPtr<T> Load(std::string_view path)
    {
        if constexpr (std::is_same_v<T, GameObject>) {
            return LoadPrefab(path);
        } else if constexpr (std::is_base_of_v<Component, T>) {
            GameObject* prefab = LoadPrefab(path);
            return prefab ? prefab->GetComponent<T>() : nullptr;
        } else {
            return std::dynamic_pointer_cast<T>(LoadObject(path, TypeOf<T>()));
        }
    }

    // Every asset of class T under a folder (recursive), ordered by path.
    template <class T>
    static std::vector<AssetPtr<T>> LoadAll(std::string_view folder)
    {
        std::vector<AssetPtr<T>> out;
        for (const std::string& path : ListPaths(folder))
            if (auto asset = Load<T>(path)) out.push_back(asset);
        return out;
    }

    // Untyped loads.
    static ObjectPtr LoadObject(std::string_view path, TypeId wanted = nullptr);
    static GameObject* LoadPrefab(std::string_view path);

    // Starts a load whose result is ready from the next frame.
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path, TypeId wanted = nullptr);

    // Forgets a loaded asset (its object lives on while others hold it).
    static void Unload(std::string_view path);
    static void Unload(const ObjectPtr& asset);
    // Forgets data assets that nothing else holds; prefabs stay. Done next frame.
    static std::shared_ptr<ResourceRequest> UnloadUnusedAssets();

    // True when a file exists for the path (any kind).
    static bool Exists(std::string_view path);
    // Resource paths of the files under a folder, recursive, ordered.
    static std::vector<std::string> ListPaths(std::string_view folder = "");
    // The file that backs a resource path, or empty.
    static std::string FilePathOf(std::string_view path);
    // Drops every cached asset and destroys prefab templates (runtime shutdown, tests).
    static void Clear();

    // Loads the content file at `path` afresh and reports every error in it, warnings
    // included (used by the content check); nothing is cached.
    static std::vector<std::string> Validate(std::string_view path);
};

struct ContentAccess {
    static void Complete(ResourceRequest& request);
    static void SetResult(ResourceRequest& request, ObjectPtr asset, GameObject* prefab)
    {
        request.asset_ = std::move(asset);
        request.prefab_ = Handle<GameObject>(prefab);
    }
};

// Streaming assets: files read as they are, from content/StreamingAssets.
class StreamingAssets {
public:
    static bool Exists(std::string_view relativePath);
    static bool TryReadText(std::string_view relativePath, std::string& out);
};

} // namespace Engine
