// The game's preferences service of the services hub; it keeps no state of its own.
#pragma once

#include "engine/types/Object.h"
#include "game/services/core/IPrefsService.h"

namespace Brimrock::Services {

// Instances are interchangeable, since the values live behind the framework's static preferences.
// The object setter and getter are non-virtual templates of the interface that call the framework
// directly, so a change made in this class does not affect them.
class PrefsServiceImpl final : public Engine::Object, public IPrefsService {
public:
    void SetInt(std::string_view key, int value) override;
    int GetInt(std::string_view key, int defaultValue) override;
    void SetLong(std::string_view key, std::int64_t value) override;
    // Built on HasKey and GetString, as is GetFloat, so a change to how those treat empty text
    // changes both.
    std::int64_t GetLong(std::string_view key, std::int64_t defaultValue) override;
    void SetFloat(std::string_view key, float value) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    void SetString(std::string_view key, std::string_view value) override;
    std::optional<std::string> GetString(std::string_view key, const std::optional<std::string>& defaultValue) override;
    void SetBool(std::string_view key, bool value) override;
    bool GetBool(std::string_view key, bool defaultValue) override;
    void DeleteKey(std::string_view key) override;
    // Passed on without a key filter, so it is not limited to keys written through this service.
    void DeleteAll() override;
    bool HasKey(std::string_view key) override;
};

} // namespace Brimrock::Services
