/*
 * Resolves the application folders once and hands out copies of the cached result. The getters go
 * through Current(), which fills the cache from the defaults on first use; Configure stores a
 * resolved set instead, and Reset empties the cache so that the next getter resolves again. One
 * mutex guards the cached set, and strings are returned by value, so a later Configure cannot
 * change what a caller already holds.
 */
#include "engine/io/AppPaths.h"

#include "engine/io/Directory.h"
#include "engine/io/Path.h"
#include "engine/log/Debug.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace Engine {
namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    // An empty HOME counts as unset and falls through to the password database. An empty result
    // tells Resolve to use the temporary folder.
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

std::string TempFolder()
{
    std::error_code ec;
    auto temp = std::filesystem::temp_directory_path(ec);
    return ec ? std::string("/tmp") : temp.string();
}

AppPathsConfig Resolve(const AppPathsConfig& given)
{
    AppPathsConfig c = given;
    if (c.contentPath.empty()) {
        c.contentPath = Env("BRIM_CONTENT_DIR");
        if (c.contentPath.empty()) c.contentPath = "content";
    }
    // The content path must be absolute before the next two defaults are derived from it: with
    // working folder /game and nothing set, it becomes /game/content and streaming assets
    // /game/content/StreamingAssets.
    c.contentPath = Path::GetFullPath(c.contentPath);
    if (c.dataPath.empty()) c.dataPath = c.contentPath;
    if (c.streamingAssetsPath.empty()) c.streamingAssetsPath = Path::Combine(c.contentPath, "StreamingAssets");
    if (c.persistentDataPath.empty()) {
        c.persistentDataPath = Env("BRIM_DATA_DIR");
        if (c.persistentDataPath.empty()) {
            const std::string home = HomeFolder();
            c.persistentDataPath = home.empty() ? Path::Combine(TempFolder(), "brimrock-data")
                                                : Path::Combine(home, ".local/share/brimrock");
        }
    }
    if (c.temporaryCachePath.empty()) c.temporaryCachePath = Path::Combine(TempFolder(), "brimrock");
    for (std::string* p : {&c.dataPath, &c.streamingAssetsPath, &c.persistentDataPath, &c.temporaryCachePath})
        *p = Path::GetFullPath(*p);
    return c;
}

struct PathsState {
    std::mutex mutex;
    std::optional<AppPathsConfig> resolved;
};

PathsState& State()
{
    static PathsState state;
    return state;
}

AppPathsConfig Current()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Resolving under the lock makes concurrent first callers share one result. The mutex is not
    // recursive, so Resolve must not call the getters.
    if (!state.resolved) state.resolved = Resolve({});
    return *state.resolved;
}

} // namespace

void AppPaths::Configure(const AppPathsConfig& config)
{
    // Resolved before locking; if this throws, the previous set stays in place.
    AppPathsConfig resolved = Resolve(config);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.resolved = std::move(resolved);
}

void AppPaths::Reset()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.resolved.reset();
}

std::string AppPaths::ContentPath() { return Current().contentPath; }
std::string AppPaths::DataPath() { return Current().dataPath; }
std::string AppPaths::StreamingAssetsPath() { return Current().streamingAssetsPath; }
std::string AppPaths::PersistentDataPath() { return Current().persistentDataPath; }
std::string AppPaths::TemporaryCachePath() { return Current().temporaryCachePath; }

std::string AppPaths::EnsurePersistentDataPath()
{
    const std::string path = PersistentDataPath();
    if (Directory::Exists(path)) return path;
    try {
        Directory::CreateDirectory(path);
        Debug::Log("Created persistent data folder: " + path);
    } catch (const IOException& e) {
        Debug::LogError(e.what());
    }
    return path;
}

} // namespace Engine
