#include "engine/prefs/PlayerPrefs.h"

#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/log/Debug.h"
#include "engine/prefs/internal/PrefsDatabase.h"

#include <cstdio>
#include <memory>

namespace Engine {
namespace {

using Internal::PrefChanges;
using Internal::PrefKind;
using Internal::PrefsDatabase;
using Internal::PrefTable;
using Internal::PrefValue;

struct PrefsState {
    bool opened = false;
    std::string path;  // empty: the default file
    std::unique_ptr<PrefsDatabase> database;  // null when running from memory only
    PrefTable values;
    PrefChanges pending;
    bool clearAll = false;
    bool warnedMemoryOnly = false;

    void Drop()
    {
        database.reset();
        values.clear();
        pending.clear();
        clearAll = false;
        opened = false;
    }
};

PrefsState& State()
{
    static PrefsState state;
    return state;
}

void MoveAside(const std::string& path)
{
    const std::string aside = path + ".corrupt";
    std::remove(aside.c_str());
    if (std::rename(path.c_str(), aside.c_str()) != 0 && File::Exists(path)) std::remove(path.c_str());
    // A journal left beside the old file would be replayed into the fresh one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
}

void OpenNow(PrefsState& state)
{
    state.opened = true;
    std::string path = state.path;
    if (path.empty()) {
        AppPaths::EnsurePersistentDataPath();
        path = PlayerPrefs::DefaultFilePath();
    } else if (const std::string folder = Path::GetDirectoryName(path); !folder.empty() && !Directory::Exists(folder)) {
        try {
            Directory::CreateDirectory(folder);
        } catch (const IOException& e) {
            Debug::LogError(e.what());
        }
    }

    std::string error;
    state.database = PrefsDatabase::Open(path, state.values, error);
    if (state.database) return;

    Debug::LogErrorFormat("PlayerPrefs: could not read '{0}' ({1}); moved it to '{0}.corrupt' and started empty", path,
                          error);
    MoveAside(path);
    state.values.clear();
    state.database = PrefsDatabase::Open(path, state.values, error);
    if (!state.database)
        Debug::LogErrorFormat("PlayerPrefs: could not create '{0}' ({1}); preferences will not be saved", path, error);
}

PrefsState& Opened()
{
    auto& state = State();
    if (!state.opened) OpenNow(state);
    return state;
}

const PrefValue* Find(std::string_view key, PrefKind kind)
{
    auto& values = Opened().values;
    auto it = values.find(key);
    return it != values.end() && it->second.kind == kind ? &it->second : nullptr;
}

void Store(std::string_view key, PrefValue value)
{
    auto& state = Opened();
    state.values.insert_or_assign(std::string(key), value);
    state.pending.insert_or_assign(std::string(key), std::move(value));
}

} // namespace

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value)
{
    PrefValue v;
    v.kind = PrefKind::Int;
    v.intValue = value;
    Store(key, std::move(v));
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue)
{
    const PrefValue* v = Find(key, PrefKind::Int);
    return v ? static_cast<std::int32_t>(v->intValue) : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value)
{
    PrefValue v;
    v.kind = PrefKind::Float;
    v.floatValue = value;
    Store(key, std::move(v));
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue)
{
    const PrefValue* v = Find(key, PrefKind::Float);
    return v ? static_cast<float>(v->floatValue) : defaultValue;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value)
{
    PrefValue v;
    v.kind = PrefKind::String;
    v.stringValue.assign(value);
    Store(key, std::move(v));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    const PrefValue* v = Find(key, PrefKind::String);
    return v ? v->stringValue : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key)
{
    auto& values = Opened().values;
    return values.find(key) != values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key)
{
    auto& state = Opened();
    auto it = state.values.find(key);
    if (it == state.values.end()) return;  // then it is not in the file either
    state.values.erase(it);
    state.pending.insert_or_assign(std::string(key), std::nullopt);
}

void PlayerPrefs::DeleteAll()
{
    auto& state = Opened();
    state.values.clear();
    state.pending.clear();
    state.clearAll = true;
}

void PlayerPrefs::Save()
{
    auto& state = Opened();
    if (state.pending.empty() && !state.clearAll) return;
    if (!state.database) {
        if (!state.warnedMemoryOnly) Debug::LogWarning("PlayerPrefs: no storage file; changes stay in memory");
        state.warnedMemoryOnly = true;
        return;
    }
    std::string error;
    if (!state.database->Apply(state.clearAll, state.pending, error)) {
        Debug::LogErrorFormat("PlayerPrefs: could not save to '{0}': {1}", FilePath(), error);
        return;
    }
    state.pending.clear();
    state.clearAll = false;
}

void PlayerPrefs::Flush()
{
    auto& state = State();
    if (state.opened) Save();
}

bool PlayerPrefs::HasUnsavedChanges()
{
    const auto& state = State();
    return state.opened && (!state.pending.empty() || state.clearAll);
}

void PlayerPrefs::Open(const std::string& path)
{
    auto& state = State();
    state.Drop();
    state.path = path;
    state.warnedMemoryOnly = false;
    OpenNow(state);
}

void PlayerPrefs::Close() { State().Drop(); }

std::string PlayerPrefs::FilePath()
{
    const auto& state = State();
    return state.path.empty() ? DefaultFilePath() : state.path;
}

std::string PlayerPrefs::DefaultFilePath() { return Path::Combine(AppPaths::PersistentDataPath(), "prefs.sqlite"); }

} // namespace Engine
