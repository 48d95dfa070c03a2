/*
 * Loads content by path and keeps one cached result per normalised path, either a shared asset or
 * a prefab template. Plain loads, async requests and the references met while reading JSON all go
 * through LoadObject, which fills the cache; LoadPrefab then reads the template from the entry it
 * left. A reverse map from asset pointer to path has to change together with the cache, since
 * unloading by asset and ResourcePathOf depend on it. Async requests load immediately but complete
 * later, when the frame system drains the pending list. Loading hooks Clear to shutdown.
 */
#include "engine/content/Resources.h"

#include "engine/content/Json.h"
#include "engine/content/internal/ContentFiles.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace Engine {

namespace {

// An entry is stored only when a load gave an asset or a prefab. The asset is shared with callers,
// while the prefab is a handle that can go dead, so unloading has to destroy the template
// explicitly.
struct Entry {
    ObjectPtr asset;
    Handle<GameObject> prefab;
    std::string file;
};

struct Cache {
    std::unordered_map<std::string, Entry> byPath;
    // Keyed by raw address, so a key must go when its asset leaves byPath; otherwise a later
    // object at the same address would be given the old path.
    std::unordered_map<const Object*, std::string> pathOf;
    // Paths whose LoadFile call is still running; this is how reference cycles are caught.
    std::set<std::string> loading;
    std::vector<std::shared_ptr<ResourceRequest>> pending;
    bool systemAdded = false;
    bool shutdownHooked = false;
};

Cache& GetCache()
{
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static auto* cache = new Cache();
    return *cache;
}

void HookShutdown()
{
    auto& c = GetCache();
    if (c.shutdownHooked) return;
    c.shutdownHooked = true;
    Runtime::ShuttingDown().Connect([] { Resources::Clear(); });
}

void CompletePending()
{
    auto& c = GetCache();
    if (c.pending.empty()) return;
    // The list is taken out first, so a request made by a callback joins a fresh list and waits
    // for the next run instead of changing the one being walked.
    auto pending = std::move(c.pending);
    c.pending.clear();
    for (auto& request : pending) ContentAccess::Complete(*request);
}

void EnsureAsyncSystem()
{
    auto& c = GetCache();
    if (c.systemAdded) return;
    c.systemAdded = true;
    Runtime::AddSystem(FramePhase::Initialization, -100, "Resources.async", CompletePending);
}

void LogErrors(const std::vector<std::string>& errors)
{
    for (const auto& e : errors) Debug::LogError(e);
}

} // namespace

void ContentAccess::Complete(ResourceRequest& request)
{
    // Set before the callbacks run: one that registers another callback on this request has it
    // called immediately, not added to a list already taken.
    request.done_ = true;
    auto callbacks = std::move(request.callbacks_);
    request.callbacks_.clear();
    for (auto& cb : callbacks)
        if (cb) cb(request);
}

void ResourceRequest::OnCompleted(std::function<void(ResourceRequest&)> callback)
{
    if (done_) {
        if (callback) callback(*this);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

// ---------------------------------------------------------------- loading

std::string Resources::FilePathOf(std::string_view path) { return ContentFiles::FileFor(path); }

bool Resources::Exists(std::string_view path) { return !ContentFiles::FileFor(path).empty(); }

std::vector<std::string> Resources::ListPaths(std::string_view folder) { return ContentFiles::ListResourcePaths(folder); }

ObjectPtr Resources::LoadObject(std::string_view rawPath, TypeId wanted)
{
    HookShutdown();
    std::string path = ContentFiles::NormalisePath(rawPath);
    auto& c = GetCache();
    auto found = c.byPath.find(path);
    if (found == c.byPath.end()) {
        // If a refers to b and b back to a, the inner load of a finds its path here and stops with
        // an error instead of recursing without end.
        if (c.loading.count(path)) {
            Debug::LogError("[Resources] '" + path + "' refers to itself through its references");
            return nullptr;
        }
        c.loading.insert(path);
        ContentFiles::Loaded loaded = ContentFiles::LoadFile(path);
        c.loading.erase(path);
        // Any error rejects the whole load and caches nothing, so the next request reads the file
        // again.
        if (!loaded.errors.empty()) {
            LogErrors(loaded.errors);
            return nullptr;
        }
        if (!loaded.asset && !loaded.prefab) return nullptr;
        Entry entry{loaded.asset, Handle<GameObject>(loaded.prefab), loaded.file};
        if (loaded.asset) c.pathOf[loaded.asset.get()] = path;
        // The iterator is taken anew because nested loads during LoadFile may have added entries
        // and rehashed the map.
        found = c.byPath.emplace(path, std::move(entry)).first;
    }
    Entry& e = found->second;
    if (e.asset) {
        // A mismatch returns null but leaves the asset cached for callers wanting its real type. A
        // null type or Object itself accepts any asset.
        if (wanted && !wanted->IsInstance(e.asset.get()) && wanted != TypeOf<Object>()) return nullptr;
        return e.asset;
    }
    return nullptr; // a prefab is not an ObjectPtr asset
}

GameObject* Resources::LoadPrefab(std::string_view rawPath)
{
    HookShutdown();
    std::string path = ContentFiles::NormalisePath(rawPath);
    auto& c = GetCache();
    auto found = c.byPath.find(path);
    // LoadObject would take a dead template's entry as already loaded, so the entry must go before
    // reloading.
    if (found != c.byPath.end() && !found->second.asset && !found->second.prefab.IsAlive()) {
        c.byPath.erase(found); // the template was destroyed: load it again
        found = c.byPath.end();
    }
    if (found == c.byPath.end()) {
        // The return value is null for a prefab even on success; what counts is the entry left in
        // the cache.
        LoadObject(path, nullptr);
        found = c.byPath.find(path);
        if (found == c.byPath.end()) return nullptr;
    }
    return found->second.prefab.Get();
}

// The file is read during this call; only completion waits for CompletePending. A failed load
// still yields a request that completes, with no result set.
std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path, TypeId wanted)
{
    EnsureAsyncSystem();
    auto request = std::make_shared<ResourceRequest>();
    ObjectPtr asset = LoadObject(path, wanted);
    if (asset) {
        ContentAccess::SetResult(*request, asset, nullptr);
    } else if (GameObject* prefab = LoadPrefab(path)) {
        ContentAccess::SetResult(*request, nullptr, prefab);
    }
    GetCache().pending.push_back(request);
    return request;
}

void Resources::Unload(std::string_view rawPath)
{
    std::string path = ContentFiles::NormalisePath(rawPath);
    auto& c = GetCache();
    auto it = c.byPath.find(path);
    if (it == c.byPath.end()) return;
    if (it->second.asset) c.pathOf.erase(it->second.asset.get());
    if (GameObject* prefab = it->second.prefab.Get()) DestroyImmediate(prefab);
    c.byPath.erase(it);
}

void Resources::Unload(const ObjectPtr& asset)
{
    if (!asset) return;
    auto& c = GetCache();
    auto it = c.pathOf.find(asset.get());
    if (it == c.pathOf.end()) return;
    // Copied because the call below erases the map entry that holds this string.
    std::string path = it->second;
    Unload(path);
}

std::shared_ptr<ResourceRequest> Resources::UnloadUnusedAssets()
{
    EnsureAsyncSystem();
    auto& c = GetCache();
    for (auto it = c.byPath.begin(); it != c.byPath.end();) {
        // A count of 1 means only the cache holds the asset. Prefab entries have no asset and are
        // kept.
        if (it->second.asset && it->second.asset.use_count() == 1) {
            c.pathOf.erase(it->second.asset.get());
            it = c.byPath.erase(it);
        } else {
            ++it;
        }
    }
    auto request = std::make_shared<ResourceRequest>();
    c.pending.push_back(request);
    return request;
}

void Resources::Clear()
{
    auto& c = GetCache();
    // Templates are collected first and destroyed after the maps are emptied, so code run by their
    // destruction finds no stale entries.
    std::vector<GameObject*> prefabs;
    for (auto& [path, entry] : c.byPath)
        if (GameObject* p = entry.prefab.Get()) prefabs.push_back(p);
    c.byPath.clear();
    c.pathOf.clear();
    c.pending.clear();
    for (GameObject* p : prefabs)
        if (IsAlive(p)) DestroyImmediate(p);
}

std::vector<std::string> Resources::Validate(std::string_view path)
{
    // Reads the file directly, so the checked content gets no cache entry and a template it builds
    // must be destroyed here.
    ContentFiles::Loaded loaded = ContentFiles::LoadFile(ContentFiles::NormalisePath(path));
    if (GameObject* p = loaded.prefab) DestroyImmediate(p);
    return loaded.errors;
}

// ---------------------------------------------------------------- streaming assets

bool StreamingAssets::Exists(std::string_view relativePath)
{
    return File::Exists(AppPaths::StreamingAssetsPath() + "/" + std::string(relativePath));
}

// On failure the output string is left untouched.
bool StreamingAssets::TryReadText(std::string_view relativePath, std::string& out)
{
    auto text = File::TryReadAllText(AppPaths::StreamingAssetsPath() + "/" + std::string(relativePath));
    if (!text) return false;
    out = std::move(*text);
    return true;
}

// ---------------------------------------------------------------- hooks used by the JSON reader

namespace Json {

ObjectPtr LoadReferencedAsset(const std::string& path, TypeId wanted, ReadContext& ctx)
{
    if (!Resources::Exists(path)) {
        ctx.Error("$ref '" + path + "' names no content file");
        return nullptr;
    }
    // Loaded without a type so that a wrong type gets its own message, distinct from a failed
    // load.
    ObjectPtr asset = Resources::LoadObject(path, nullptr);
    if (!asset) {
        ctx.Error("$ref '" + path + "' could not be loaded");
        return nullptr;
    }
    if (wanted && !wanted->IsInstance(asset.get())) {
        ctx.Error("$ref '" + path + "' is a " + asset->GetType()->FullName() + ", not a " + wanted->FullName());
        return nullptr;
    }
    return asset;
}

GameObject* LoadReferencedPrefab(const std::string& path, ReadContext& ctx)
{
    GameObject* prefab = Resources::Exists(path) ? Resources::LoadPrefab(path) : nullptr;
    if (!prefab) ctx.Error("$ref '" + path + "' names no prefab");
    return prefab;
}

// Gives an empty string for null or for an object the cache does not hold.
std::string ResourcePathOf(const Object* asset)
{
    auto& c = GetCache();
    auto it = c.pathOf.find(asset);
    if (it != c.pathOf.end()) return it->second;
    // A prefab template, found by its generation-checked handle (templates are few).
    if (const auto* go = dynamic_cast<const GameObject*>(asset))
        for (const auto& [path, entry] : c.byPath)
            if (entry.prefab.Get() == go) return path;
    return std::string();
}

} // namespace Json

} // namespace Engine
