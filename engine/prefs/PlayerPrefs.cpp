#include "engine/prefs/PlayerPrefs.h"

#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/log/Debug.h"
#include "engine/prefs/internal/PrefsDatabase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>

namespace Engine {
namespace {

namespace fs = std::filesystem;

using Internal::PrefChanges;
using Internal::PrefKind;
using Internal::PrefsDatabase;
using Internal::PrefTable;
using Internal::PrefValue;

constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

struct PrefsState {
    bool opened = false;
    double busyTimeoutSeconds = 3.0;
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

// Guards the values, the pending changes and the state's fields. Held only for memory work,
// never while the file is written, so a thread that reads or sets a value does not wait for
// the disk.
std::recursive_mutex& StateMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Held for a whole Save and around opening and closing: writes reach the file in the order
// their changes were taken, and the database is not replaced under a write. Taken before
// StateMutex when both are held.
std::mutex& WriteMutex()
{
    static std::mutex mutex;
    return mutex;
}

using StateLock = std::lock_guard<std::recursive_mutex>;

// The first free name among "<file>.corrupt", "<file>.corrupt.1", "<file>.corrupt.2", ...,
// so that a copy moved aside earlier is never replaced by a later one.
std::string FreeAsideName(const std::string& path)
{
    // Anything there, even a dangling link or a name that cannot be examined, is taken.
    auto taken = [](const std::string& name) {
        std::error_code ec;
        return fs::symlink_status(name, ec).type() != fs::file_type::not_found;
    };
    for (int n = 0; n < 100000; ++n) {
        std::string name = path + ".corrupt" + (n == 0 ? std::string() : "." + std::to_string(n));
        bool free = !taken(name);
        for (const char* suffix : kJournalSuffixes) free = free && !taken(name + suffix);
        if (free) return name;
    }
    return {};
}

// Moves the file and its journals aside under one free name. False (nothing deleted) when
// that cannot be done; true with an empty `aside` when there was no file to move.
bool MoveAside(const std::string& path, std::string& aside)
{
    aside.clear();
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return true;
    aside = FreeAsideName(path);
    if (aside.empty()) return false;
    fs::rename(path, aside, ec);
    if (ec) return false;
    // The journals go with their file: left behind, they would be replayed into the fresh
    // store; deleted, the commits they hold would be lost with them.
    for (const char* suffix : kJournalSuffixes) {
        const std::string journal = path + suffix;
        if (fs::symlink_status(journal, ec).type() == fs::file_type::not_found) continue;
        fs::rename(journal, aside + suffix, ec);
        if (ec) return false;
    }
    return true;
}

std::unique_ptr<PrefsDatabase> OpenWaiting(const std::string& path, PrefTable& values, PrefsDatabase::OpenError& error,
                                           double budgetSeconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budgetSeconds));
    // Each attempt waits a little longer for the lock, on a fresh connection.
    int waitMs = 25;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int slice = static_cast<int>(std::clamp<long long>(left, 0, waitMs));
        error = {};
        auto database = PrefsDatabase::Open(path, values, error, slice);
        if (database || !error.busy || left <= 0) return database;
        waitMs = std::min(waitMs * 2, 800);
    }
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

    PrefsDatabase::OpenError error;
    state.database = OpenWaiting(path, state.values, error, state.busyTimeoutSeconds);
    if (state.database) return;
    state.values.clear();
    if (error.busy) {
        // Healthy but held by another process: its values are not ours to replace.
        Debug::LogErrorFormat("PlayerPrefs: '{0}' is busy (another process holds it, {1}); preferences stay in memory "
                              "and are not saved this session",
                              path, error.text);
        return;
    }

    std::string aside;
    if (!MoveAside(path, aside)) {
        Debug::LogErrorFormat("PlayerPrefs: could not read '{0}' ({1}) nor move it aside; it is left as it is and "
                              "preferences will not be saved",
                              path, error.text);
        return;
    }
    if (!aside.empty())
        Debug::LogErrorFormat("PlayerPrefs: could not read '{0}' ({1}); moved it to '{2}' and started empty", path,
                              error.text, aside);
    state.database = PrefsDatabase::Open(path, state.values, error, 1000);
    if (!state.database)
        Debug::LogErrorFormat("PlayerPrefs: could not create '{0}' ({1}); preferences will not be saved", path,
                              error.text);
}

PrefsState& Opened()
{
    auto& state = State();
    if (!state.opened) OpenNow(state);
    return state;
}

const char* KindName(PrefKind kind)
{
    switch (kind) {
    case PrefKind::Int: return "an integer";
    case PrefKind::Float: return "a float";
    case PrefKind::String: return "text";
    }
    return "a value of unknown kind";
}

// The stored value when it reads as `kind`. Anything else stored under the key gives null
// and, once per stored value, a warning naming the key, so a default never hides it.
const PrefValue* Find(std::string_view key, PrefKind kind)
{
    auto& values = Opened().values;
    auto it = values.find(key);
    if (it == values.end()) return nullptr;
    PrefValue& v = it->second;
    std::string problem;
    if (!v.damage.empty())
        problem = "the file holds " + v.damage;
    else if (v.kind != kind)
        problem = std::string("it holds ") + KindName(v.kind);
    else if (kind == PrefKind::Int && (v.intValue < std::numeric_limits<std::int32_t>::min() ||
                                       v.intValue > std::numeric_limits<std::int32_t>::max()))
        problem = fmt::format("it holds {0}, beyond 32 bits", v.intValue);
    else if (kind == PrefKind::Float && std::isfinite(v.floatValue) &&
             std::abs(v.floatValue) > static_cast<double>(std::numeric_limits<float>::max()))
        problem = fmt::format("it holds {0}, beyond the range of a float", v.floatValue);
    else
        return &v;
    if (!v.warned)
        Debug::LogWarningFormat("PlayerPrefs: '{0}' does not read as {1} ({2}); the default is used", key,
                                KindName(kind), problem);
    v.warned = true;
    return nullptr;
}

// A key that is there already is overwritten in place, so a value written again and
// again (a counter updated at every check) allocates nothing.
void Store(std::string_view key, PrefValue value)
{
    auto& state = Opened();
    if (auto it = state.pending.find(key); it != state.pending.end())
        it->second = value;
    else
        state.pending.emplace(std::string(key), value);
    if (auto it = state.values.find(key); it != state.values.end())
        it->second = std::move(value);
    else
        state.values.emplace(std::string(key), std::move(value));
}

} // namespace

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value)
{
    StateLock lock(StateMutex());
    PrefValue v;
    v.kind = PrefKind::Int;
    v.intValue = value;
    Store(key, std::move(v));
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue)
{
    StateLock lock(StateMutex());
    const PrefValue* v = Find(key, PrefKind::Int);
    return v ? static_cast<std::int32_t>(v->intValue) : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value)
{
    StateLock lock(StateMutex());
    PrefValue v;
    v.kind = PrefKind::Float;
    v.floatValue = value;
    Store(key, std::move(v));
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue)
{
    StateLock lock(StateMutex());
    const PrefValue* v = Find(key, PrefKind::Float);
    return v ? static_cast<float>(v->floatValue) : defaultValue;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value)
{
    StateLock lock(StateMutex());
    PrefValue v;
    v.kind = PrefKind::String;
    v.stringValue.assign(value);
    Store(key, std::move(v));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    StateLock lock(StateMutex());
    const PrefValue* v = Find(key, PrefKind::String);
    return v ? v->stringValue : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key)
{
    StateLock lock(StateMutex());
    auto& values = Opened().values;
    return values.find(key) != values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key)
{
    StateLock lock(StateMutex());
    auto& state = Opened();
    auto it = state.values.find(key);
    if (it == state.values.end()) return;  // then it is not in the file either
    state.values.erase(it);
    state.pending.insert_or_assign(std::string(key), std::nullopt);
}

void PlayerPrefs::DeleteAll()
{
    StateLock lock(StateMutex());
    auto& state = Opened();
    state.values.clear();
    state.pending.clear();
    state.clearAll = true;
}

bool PlayerPrefs::Save()
{
    std::lock_guard write(WriteMutex());
    PrefsDatabase* database = nullptr;
    PrefChanges taken;
    bool clearAll = false;
    {
        StateLock lock(StateMutex());
        auto& state = Opened();
        if (!state.database) {
            if (state.pending.empty() && !state.clearAll) return false;
            if (!state.warnedMemoryOnly) Debug::LogWarning("PlayerPrefs: no storage file; changes stay in memory");
            state.warnedMemoryOnly = true;
            return false;
        }
        if (state.pending.empty() && !state.clearAll) return true;
        taken.swap(state.pending);
        clearAll = state.clearAll;
        state.clearAll = false;
        database = state.database.get();
    }
    // The file is written outside the state's lock: values set meanwhile wait for the next Save.
    std::string error;
    if (database->Apply(clearAll, taken, error)) return true;
    {
        StateLock lock(StateMutex());
        auto& state = State();
        // The changes go back for the next Save; a change made meanwhile is the later one and
        // stays, and a DeleteAll made meanwhile drops them all.
        if (!state.clearAll) {
            for (auto& [key, value] : taken) state.pending.emplace(key, std::move(value));
            state.clearAll = clearAll;
        }
    }
    Debug::LogErrorFormat("PlayerPrefs: could not save to '{0}': {1}", FilePath(), error);
    return false;
}

void PlayerPrefs::Flush()
{
    bool opened = false;
    {
        StateLock lock(StateMutex());
        opened = State().opened;
    }
    if (opened) Save();
}

bool PlayerPrefs::HasUnsavedChanges()
{
    StateLock lock(StateMutex());
    const auto& state = State();
    return state.opened && (!state.pending.empty() || state.clearAll);
}

void PlayerPrefs::Open(const std::string& path)
{
    std::lock_guard write(WriteMutex());
    StateLock lock(StateMutex());
    auto& state = State();
    state.Drop();
    state.path = path;
    state.warnedMemoryOnly = false;
    OpenNow(state);
}

void PlayerPrefs::Close()
{
    std::lock_guard write(WriteMutex());
    StateLock lock(StateMutex());
    State().Drop();
}

void PlayerPrefs::SetBusyTimeout(double seconds)
{
    StateLock lock(StateMutex());
    State().busyTimeoutSeconds = std::max(0.0, seconds);
}

std::string PlayerPrefs::FilePath()
{
    StateLock lock(StateMutex());
    const auto& state = State();
    return state.path.empty() ? DefaultFilePath() : state.path;
}

std::string PlayerPrefs::DefaultFilePath() { return Path::Combine(AppPaths::PersistentDataPath(), "prefs.sqlite"); }

} // namespace Engine
