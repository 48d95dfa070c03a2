// The game's preferences: integers, longs, floats, strings, booleans and objects with
// defaults, over the framework's typed preferences. Longs and floats are stored as their
// decimal text (invariant culture). Every setter except SetObjectValue stores without
// forcing a write to disk.
#pragma once

#include "framework/storage/CustomPlayerPrefs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Brimrock::Services {

class IPrefsService {
public:
    virtual ~IPrefsService() = default;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual int GetInt(std::string_view key, int defaultValue) = 0;
    virtual void SetLong(std::string_view key, std::int64_t value) = 0;
    // The default when the key is absent; 0 for empty text; FormatException when the
    // stored text is not a number.
    virtual std::int64_t GetLong(std::string_view key, std::int64_t defaultValue) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    // As GetLong.
    virtual float GetFloat(std::string_view key, float defaultValue) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    // The stored text, or the default when absent; with no default, empty text reads as none.
    virtual std::optional<std::string> GetString(std::string_view key, const std::optional<std::string>& defaultValue) = 0;
    virtual void SetBool(std::string_view key, bool value) = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue) = 0;

    // The framework's object encoding (JSON); `saveImmediately` is passed on.
    template <class T>
    void SetObjectValue(std::string_view key, const T& value, bool saveImmediately)
    {
        Corvel::CustomPlayerPrefs::SetObjectValue(key, value, saveImmediately);
    }
    template <class T>
    T GetObjectValue(std::string_view key, const T& defaultValue)
    {
        return Corvel::CustomPlayerPrefs::GetObjectValue(key, defaultValue);
    }

    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual bool HasKey(std::string_view key) = 0;
};

} // namespace Brimrock::Services
