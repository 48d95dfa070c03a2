/*
 * Puts the key-value interface over the engine's preferences or over a map in memory. The
 * preferences version holds no state of its own, so its instances all see the same keys, while
 * each in-memory instance has a separate map.
 */
#include "platform/storage/KeyValueStorage.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"

namespace Corvel {

bool PlayerPrefsStorage::ContainsKey(const std::string& key) { return Engine::PlayerPrefs::HasKey(key); }

bool PlayerPrefsStorage::Remove(const std::string& key)
{
    if (!Engine::PlayerPrefs::HasKey(key)) return false;
    Engine::PlayerPrefs::DeleteKey(key);
    return true;
}

std::optional<std::string> PlayerPrefsStorage::TryGetValue(const std::string& key)
{
    // The check tells a missing key from one that holds an empty text, since GetString gives ""
    // for both.
    if (!Engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    return Engine::PlayerPrefs::GetString(key);
}

void PlayerPrefsStorage::Save() { Engine::PlayerPrefs::Save(); }

std::string PlayerPrefsStorage::Get(const std::string& key) { return Engine::PlayerPrefs::GetString(key); }

void PlayerPrefsStorage::Set(const std::string& key, const std::string& value) { Engine::PlayerPrefs::SetString(key, value); }

std::optional<std::string> InMemoryKeyValueStorage::TryGetValue(const std::string& key)
{
    // find is used because operator[] would insert an empty entry, and ContainsKey would then
    // report the key as present.
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string InMemoryKeyValueStorage::Get(const std::string& key)
{
    auto it = values_.find(key);
    if (it == values_.end()) throw Engine::KeyNotFoundException("The given key '" + key + "' was not present in the dictionary.");
    return it->second;
}

} // namespace Corvel

BRIM_TYPE(Corvel::PlayerPrefsStorage, "Modules.Corvel")
BRIM_TYPE(Corvel::InMemoryKeyValueStorage, "Modules.Corvel")
