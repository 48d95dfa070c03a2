/*
 * Turns an asset GUID into a path through a table read from a JSON file, then loads what the path
 * names, either from the resources or as a streaming asset request. The paths are worked out on
 * first use, each from the one before: GUID, full path, then resource or streaming path. Load and
 * LoadAsync put their results in a LoadedState, and the getters load on demand and answer from it.
 * Asynchronous completions hold that state instead of the link, so they can finish after the link
 * is gone.
 */
#include "framework/common/AssetLink.h"

#include "engine/content/Json.h"
#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/io/AppPaths.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "framework/common/CustomDebug.h"
#include "framework/common/PathUtils.h"

#include <fmt/format.h>

namespace Corvel {

// ---------------------------------------------------------------- GUID table

namespace {

struct GuidTable {
    std::unordered_map<std::string, std::string> guidMap;
    // True once a parse was attempted, even a failed one, so a missing or broken table is reported
    // once and not read again on every lookup.
    bool isParse = false;
};

GuidTable& Table()
{
    static GuidTable table;
    return table;
}

void LogMissingTable(const std::string& path) { CustomDebug::LogError("GUIDMapper.Error can't find file : " + path); }

} // namespace

void GUIDMapper::RuntimeInitialize()
{
    if (!Table().isParse) Parse();
}

// Each way out after the first check sets isParse; a new early return must do so too, or the next
// lookup repeats the whole read.
void GUIDMapper::Parse()
{
    auto& table = Table();
    if (table.isParse) return;
    const std::string path = PathUtils::AppendPathComponent(Engine::AppPaths::StreamingAssetsPath(), TableName);
    const double started = Engine::Time::RealtimeSinceStartupAsDouble();

    std::string text;
    if (path.find(PathUtils::WWW_FILE_PREFIX) != std::string::npos) {
        // Inside the package: read by URL.
        auto request = std::make_shared<StreamingAssetRequest>(path);
        // The outcome and the text are taken before Dispose, after which the request is not used.
        const bool ok = request->Error().empty();
        if (ok) text = request->Text();
        request->Dispose();
        if (!ok) {
            LogMissingTable(path);
            table.isParse = true;
            return;
        }
    } else {
        // A file that is absent and one that cannot be read both end as nullopt and share the same
        // error path.
        auto read = Engine::File::Exists(path) ? Engine::File::TryReadAllText(path) : std::nullopt;
        if (!read) {
            LogMissingTable(path);
            table.isParse = true;
            return;
        }
        text = std::move(*read);
    }

    // The table is a JSON object of texts; anything else leaves no usable map.
    Engine::Json::Value root;
    std::string error;
    // Entries gather in a local map first, so one value that is not a string rejects the whole
    // table: {"a":"x","b":1} leaves guidMap empty instead of half filled.
    std::unordered_map<std::string, std::string> parsed;
    bool usable = Engine::Json::Parse(text, root, error) && root.is_object();
    if (usable)
        for (auto it = root.begin(); it != root.end() && usable; ++it) {
            if (!it.value().is_string()) usable = false;
            else parsed.emplace(it.key(), it.value().get<std::string>());
        }
    if (!usable) {
        CustomDebug::LogError("GUIDMapper.Error can't parse file : " + path + (error.empty() ? std::string() : " (" + error + ")"));
        table.isParse = true;
        return;
    }
    table.guidMap = std::move(parsed);
    // Seconds to milliseconds: a parse of 0.0125 s is logged as 12.5000000000.
    const double elapsedMs = (Engine::Time::RealtimeSinceStartupAsDouble() - started) * 1000.0;
    CustomDebug::Log("GUIDMapper.Parse by : " + fmt::format("{:.10f}", elapsedMs) + " milliseconds for " +
                     std::to_string(table.guidMap.size()));
    table.isParse = true;
}

// Parses the table on first use. An unknown GUID gives an empty string and a log line, and so does
// every GUID after a failed parse.
std::string GUIDMapper::GUIDToAssetPath(const std::string& guid)
{
    auto& table = Table();
    if (!table.isParse) Parse();
    auto it = table.guidMap.find(guid);
    if (it != table.guidMap.end()) return it->second;
    CustomDebug::Log("GUIDMapper.Log can't find path for Guid : " + guid);
    return {};
}

bool GUIDMapper::IsParsed() { return Table().isParse; }

std::size_t GUIDMapper::Count() { return Table().guidMap.size(); }

// Clears the flag along with the map, so the next lookup reads the file again.
void GUIDMapper::ResetForTests() { Table() = GuidTable{}; }

// ---------------------------------------------------------------- links

Engine::Object* AssetLink::LoadedState::Object() const
{
    // The pointer carries no ownership; the state has to keep its reference for as long as the
    // caller uses the result.
    if (loadedAsset) return loadedAsset.get();
    return loadedPrefab.Get();
}

// With the path given here, FullPath has no need to ask the GUID table.
AssetLink::AssetLink(std::string fullPath) : fullPath_(std::move(fullPath)) {}

AssetLink::AssetLink(Engine::Object* asset) { SetAsset(asset); }

AssetLink AssetLink::FromGuid(std::string guid)
{
    AssetLink link;
    link.assetGUID = std::move(guid);
    return link;
}

// The copy gets a LoadedState of its own that starts with the same loaded objects. An asynchronous
// load still running on the source completes into the source's state, not into this one.
AssetLink::AssetLink(const AssetLink& other)
    : Asset(other), assetGUID(other.assetGUID), fullPath_(other.fullPath_), resourcePath_(other.resourcePath_), name_(other.name_),
      streamingAssetPath_(other.streamingAssetPath_), cachedWWWStreamingAssetPath_(other.cachedWWWStreamingAssetPath_),
      state_(std::make_shared<LoadedState>(*other.state_))
{
}

AssetLink& AssetLink::operator=(const AssetLink& other)
{
    // Going on would swap in a new state and cut this link off from a load still in progress.
    if (this == &other) return *this;
    assetGUID = other.assetGUID;
    fullPath_ = other.fullPath_;
    resourcePath_ = other.resourcePath_;
    name_ = other.name_;
    streamingAssetPath_ = other.streamingAssetPath_;
    cachedWWWStreamingAssetPath_ = other.cachedWWWStreamingAssetPath_;
    // The state is replaced, not written through: a pending load holds the old one and finishes
    // there, so it cannot overwrite what was just assigned.
    state_ = std::make_shared<LoadedState>(*other.state_);
    return *this;
}

const std::string& AssetLink::FullPath()
{
    // An unset value means "not looked up yet" and an empty one "not found", so a failed lookup is
    // also remembered and not repeated.
    if (!fullPath_) fullPath_ = GUIDMapper::GUIDToAssetPath(assetGUID);
    return *fullPath_;
}

const std::string& AssetLink::ResourcePath()
{
    if (!resourcePath_) {
        const std::string& full = FullPath();
        const auto at = full.find(RESOURCE_FOLDER);
        // Keeps what follows the folder text, without the extension. If that text starts at index
        // 7 and is 11 characters long, the rest starts at index 18. A path outside the folder
        // gives an empty string.
        resourcePath_ = at == std::string::npos
                            ? std::string()
                            : PathUtils::RemovePathExtension(std::string_view(full).substr(at + std::char_traits<char>::length(RESOURCE_FOLDER)));
    }
    return *resourcePath_;
}

const std::string& AssetLink::StreamingAssetPath()
{
    if (!streamingAssetPath_) {
        const std::string& full = FullPath();
        const auto at = full.find(STREAMING_ASSETS_FOLDER);
        // The part after the folder is joined to the directory used at run time. Unlike in
        // ResourcePath the extension stays, because this names an actual file.
        streamingAssetPath_ =
            at == std::string::npos
                ? std::string()
                : PathUtils::AppendPathComponent(Engine::AppPaths::StreamingAssetsPath(),
                                                 std::string_view(full).substr(at + std::char_traits<char>::length(STREAMING_ASSETS_FOLDER)));
    }
    return *streamingAssetPath_;
}

const std::string& AssetLink::CachedWWWStreamingAssetPath()
{
    if (!cachedWWWStreamingAssetPath_) {
        const std::string& path = StreamingAssetPath();
        // An empty path must stay empty; the prefixes would make it look like a real address. The
        // file prefix is applied before the jar prefix.
        cachedWWWStreamingAssetPath_ = path.empty() ? std::string() : PathUtils::AppendWwwJarPrefix(PathUtils::AppendWwwFilePrefix(path));
    }
    return *cachedWWWStreamingAssetPath_;
}

const std::string& AssetLink::Name()
{
    if (!name_) {
        // "Art/Hero.prefab" becomes "Art/Hero" and then "Hero"; a path without a slash is used
        // whole.
        const std::string stem = PathUtils::RemovePathExtension(FullPath());
        const auto slash = stem.rfind('/');
        if (slash == std::string::npos) name_ = stem;
        else name_ = stem.substr(slash + 1);
    }
    return *name_;
}

bool AssetLink::IsLoaded() const { return state_->IsLoaded(); }

void AssetLink::SetAsset(Engine::Object*) {}

void AssetLink::Load()
{
    if (IsLoaded()) return;
    LoadedState& state = *state_;
    if (IsResource()) {
        state.loadedWWW.reset();
        const std::string& path = ResourcePath();
        state.loadedAsset = Engine::Resources::LoadObject(path);
        // The prefab is looked up only when no data asset has this path.
        if (!state.loadedAsset) state.loadedPrefab = Engine::Resources::LoadPrefab(path);
    } else if (IsStreamingAsset()) {
        state.loadedAsset.reset();
        // The request on this machine is a plain file read, done when it starts.
        state.loadedWWW = std::make_shared<StreamingAssetRequest>(CachedWWWStreamingAssetPath());
        // A failed request is disposed and dropped, so that the state does not keep it as a loaded
        // result.
        if (!state.loadedWWW->Error().empty()) {
            CustomDebug::Log("AssetLink Error WWW :: " + state.loadedWWW->Error());
            state.loadedWWW->Dispose();
            state.loadedWWW.reset();
        }
    }
}

void AssetLink::LoadAsync(std::function<void()> callback)
{
    if (IsLoaded()) return;
    // The completions capture this shared state and never the link, which may be destroyed or
    // reassigned while the load runs.
    std::shared_ptr<LoadedState> state = state_;
    if (IsResource()) {
        state->loadedWWW.reset();
        auto operation = Engine::Resources::LoadAsync(ResourcePath());
        AsyncOperationExtension::StartRoutine(operation, [state, operation, callback] {
            state->loadedAsset = operation->Asset();
            state->loadedPrefab = operation->Prefab();
            if (callback) callback();
        });
    } else if (IsStreamingAsset()) {
        state->loadedAsset.reset();
        auto request = std::make_shared<StreamingAssetRequest>(CachedWWWStreamingAssetPath());
        state->loadedWWW = request;
        AsyncOperationExtension::StartRoutine(request, [state, request, callback] {
            if (!request->Error().empty()) {
                CustomDebug::Log("AssetLink Error WWW :: " + request->Error());
                request->Dispose();
                // A later load may have put another request in the state by now; only this one's
                // own entry is cleared.
                if (state->loadedWWW == request) state->loadedWWW.reset();
            }
            if (callback) callback();
        });
    }
}

void AssetLink::Unload()
{
    if (!IsLoaded()) return;
    LoadedState& state = *state_;
    if (IsResource()) {
        // A prefab template is shared by every user of the resources; only data assets
        // are handed back.
        if (state.loadedAsset) Engine::Resources::Unload(state.loadedAsset);
    } else if (IsStreamingAsset()) {
        if (state.loadedWWW) state.loadedWWW->Dispose();
    } else {
        return;
    }
    // The references go last, since the branches above still need them to hand back the asset or
    // dispose the request.
    state.loadedAsset.reset();
    state.loadedPrefab.Reset();
    state.loadedWWW.reset();
}

Engine::Object* AssetLink::GetAsset()
{
    if (!IsLoaded()) Load();
    if (!IsLoaded()) return nullptr;
    return state_->Object();
}

namespace {

// A data asset copied through its own content form: written out and read into a new
// object of its class, as if loaded from a file of its own.
Engine::ObjectPtr CopyOfDataAsset(const Engine::Object& asset)
{
    // Text assets are rebuilt directly from name and text and need no registered JSON form.
    if (const auto* text = dynamic_cast<const Engine::TextAsset*>(&asset))
        return std::make_shared<Engine::TextAsset>(text->Name() + "(Clone)", text->Text());
    Engine::TypeId type = asset.GetType();
    const auto* form = type->Extension<Engine::Json::JsonType>();
    // The copy needs both directions of the JSON form and a type that can create an instance;
    // otherwise the result is null.
    Engine::ObjectPtr copy = form && form->read && form->write ? type->CreateInstance() : nullptr;
    if (!copy) return nullptr;
    Engine::Json::Value fields;
    Engine::Json::WriteContext writing;
    Engine::Json::detail::WriteRegistered(asset, fields, writing, false);
    Engine::Json::ReadContext reading;
    reading.file = "a copy of " + asset.ToString();
    form->read(*copy, fields, reading);
    // Work put off during reading runs once all fields are in, and before the errors are checked.
    for (auto& work : reading.deferred) work();
    if (!reading.Ok()) {
        for (const auto& error : reading.errors) CustomDebug::LogError(error);
        return nullptr;
    }
    if (auto* record = dynamic_cast<Engine::ScriptableObject*>(copy.get())) {
        // The cast holds because the copy was created from the asset's own type. A record named
        // "Hero" gets a copy named "Hero(Clone)".
        record->SetName(static_cast<const Engine::ScriptableObject&>(asset).Name() + "(Clone)");
        // Called last, when fields, deferred work and name are all in place.
        record->OnAfterDeserialize();
    }
    return copy;
}

// Fills at most one member: a prefab is instantiated and wins over a data asset, which is copied.
// A state holding just a request gives an empty instance.
AssetInstance InstanceOf(const AssetLink::LoadedState& state)
{
    AssetInstance made;
    if (Engine::GameObject* prefab = state.loadedPrefab.Get()) made.gameObject = Engine::Instantiate(prefab);
    else if (state.loadedAsset) made.asset = CopyOfDataAsset(*state.loadedAsset);
    return made;
}

} // namespace

AssetInstance AssetLink::GetInstance()
{
    if (!IsLoaded()) Load();
    if (!IsLoaded()) return {};
    return InstanceOf(*state_);
}

// The request is shared with the link, so Unload disposes it for the caller as well. A link loaded
// from the resources gives null.
std::shared_ptr<StreamingAssetRequest> AssetLink::GetWWW()
{
    if (!IsLoaded()) Load();
    if (!IsLoaded()) return nullptr;
    return state_->loadedWWW;
}

void AssetLink::GetAssetAsync(std::function<void(Engine::Object*)> callback)
{
    // For a loaded link the callback runs at once, before this call returns.
    if (IsLoaded()) {
        if (callback) callback(state_->Object());
        return;
    }
    std::shared_ptr<LoadedState> state = state_;
    LoadAsync([state, callback] {
        if (callback) callback(state->IsLoaded() ? state->Object() : nullptr);
    });
}

void AssetLink::GetInstanceAsync(std::function<void(AssetInstance)> callback)
{
    if (IsLoaded()) {
        if (callback) callback(InstanceOf(*state_));
        return;
    }
    std::shared_ptr<LoadedState> state = state_;
    LoadAsync([state, callback] {
        // The instance is made on completion, so each caller gets one of its own; a failed load
        // delivers an empty AssetInstance.
        if (callback) callback(state->IsLoaded() ? InstanceOf(*state) : AssetInstance{});
    });
}

void AssetLink::GetWWWAsync(std::function<void(std::shared_ptr<StreamingAssetRequest>)> callback)
{
    if (IsLoaded()) {
        if (callback) callback(state_->loadedWWW);
        return;
    }
    std::shared_ptr<LoadedState> state = state_;
    LoadAsync([state, callback] {
        if (callback) callback(state->IsLoaded() ? state->loadedWWW : nullptr);
    });
}

std::string AssetLink::ToString() const { return "AssetLink(" + assetGUID + ")"; }

} // namespace Corvel

BRIM_TYPE(Corvel::Asset, "Modules.Corvel", .Implements<Engine::IDisposable>())
BRIM_RECORD(Corvel::AssetLink, "Modules.Corvel", .Base<Corvel::Asset>())
