// Where the key-value data sources keep their text: the engine's preferences, or a
// dictionary in memory.
#pragma once

#include "engine/types/Object.h"

#include <map>
#include <optional>
#include <string>

namespace Corvel {

class IKeyValueStorage {
public:
    virtual ~IKeyValueStorage() = default;
    virtual bool ContainsKey(const std::string& key) = 0;
    // False when the key was missing.
    virtual bool Remove(const std::string& key) = 0;
    // The text under the key, or nothing.
    virtual std::optional<std::string> TryGetValue(const std::string& key) = 0;
    // Makes what was set durable where the storage can.
    virtual void Save() = 0;
    // The indexer.
    virtual std::string Get(const std::string& key) = 0;
    virtual void Set(const std::string& key, const std::string& value) = 0;
};

// The engine's preferences: Save flushes them to the disk. A missing key reads as "".
class PlayerPrefsStorage final : public Engine::Object, public IKeyValueStorage {
public:
    bool ContainsKey(const std::string& key) override;
    bool Remove(const std::string& key) override;
    std::optional<std::string> TryGetValue(const std::string& key) override;
    void Save() override;
    std::string Get(const std::string& key) override;
    void Set(const std::string& key, const std::string& value) override;
};

// A dictionary; Save does nothing. Get of a missing key is Engine::KeyNotFoundException.
class InMemoryKeyValueStorage final : public Engine::Object, public IKeyValueStorage {
public:
    bool ContainsKey(const std::string& key) override { return values_.contains(key); }
    bool Remove(const std::string& key) override { return values_.erase(key) > 0; }
    std::optional<std::string> TryGetValue(const std::string& key) override;
    void Save() override {}
    std::string Get(const std::string& key) override;
    void Set(const std::string& key, const std::string& value) override { values_[key] = value; }

private:
    std::map<std::string, std::string> values_;
};

} // namespace Corvel
