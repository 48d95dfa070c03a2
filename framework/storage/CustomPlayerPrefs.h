// The typed front over the engine's preferences. Its encodings are the format of the
// stored preferences: booleans as the integer 1/0, doubles as "G17" text, dates as the
// decimal text of their packed 64-bit value, objects as JSON text. Each setter takes a
// save-now flag; without it a value is readable at once and durable at the next flush.
// Stored text that cannot be read back is logged and the default is returned.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/DateTime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/common/CustomDebug.h"

#include <optional>
#include <string>
#include <string_view>

namespace Corvel {

class CustomPlayerPrefs {
public:
    static constexpr const char* DOUBLE_FORMAT_SPECIFIER = "G17";
    static constexpr int DEFAULT_INT_VALUE = 0;
    static constexpr int BOOL_TRUE_INT_VALUE = 1;
    static constexpr int BOOL_FALSE_INT_VALUE = 0;
    static constexpr float DEFAULT_FLOAT_VALUE = 0.0f;
    static constexpr double DEFAULT_DOUBLE_VALUE = 0.0;
    static inline const std::string DEFAULT_STRING;
    static inline const Engine::DateTime DEFAULT_DATE_TIME = Engine::DateTime::MinValue();

    static void SetBool(std::string_view key, bool value, bool isSaveImmediately = false);
    static bool GetBool(std::string_view key) { return GetBool(key, false); }
    static bool GetBool(std::string_view key, bool defaultValue);
    static void SetInt(std::string_view key, int value, bool isSaveImmediately = false);
    static int GetInt(std::string_view key, int defaultValue = DEFAULT_INT_VALUE);
    static void SetFloat(std::string_view key, float value, bool isSaveImmediately = false);
    static float GetFloat(std::string_view key, float defaultValue = DEFAULT_FLOAT_VALUE);
    static void SetDouble(std::string_view key, double value, bool isSaveImmediately = false);
    static double GetDouble(std::string_view key, double defaultValue = DEFAULT_DOUBLE_VALUE);
    static void SetDateTime(std::string_view key, const Engine::DateTime& value, bool isSaveImmediately = false);
    static Engine::DateTime GetDateTime(std::string_view key) { return GetDateTime(key, DEFAULT_DATE_TIME); }
    static Engine::DateTime GetDateTime(std::string_view key, const Engine::DateTime& defaultValue);
    static void SetString(std::string_view key, std::string_view value, bool isSaveImmediately = false);
    static std::string GetString(std::string_view key) { return GetString(key, DEFAULT_STRING); }
    static std::string GetString(std::string_view key, std::string_view defaultValue);

    // An absent value (empty optional / null pointer) is stored as the empty text.
    template <class T>
    static void SetObjectValue(std::string_view key, const T& value, bool saveImmediately = false)
    {
        SetString(key, ToJsonText(value), saveImmediately);
    }
    template <class T>
    static T GetObjectValue(std::string_view key, const T& defaultValue)
    {
        const std::string text = GetString(key);
        if (text.empty()) return defaultValue;
        T out{};
        if (ReadJsonText(text, out, false)) return out;
        T lenient{};
        if (ReadJsonText(text, lenient, true)) return lenient;
        CustomDebug::LogError("[CustomPlayerPrefs] GetObjectValue: the value of '" + std::string(key) + "' cannot be read");
        return defaultValue;
    }

    static bool HasKey(std::string_view key) { return Engine::PlayerPrefs::HasKey(key); }
    // Removes and flushes (also for an absent key).
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save() { Engine::PlayerPrefs::Save(); }

    // The encodings, shared with the data-state service.
    static std::string EncodeDouble(double value);
    static std::optional<double> DecodeDouble(std::string_view text);
    static std::string EncodeDateTime(const Engine::DateTime& value);
    static std::optional<Engine::DateTime> DecodeDateTime(std::string_view text);

    template <class T>
    static std::string ToJsonText(const T& value)
    {
        if constexpr (requires { static_cast<bool>(value); !value; })
            if (!value) return {};
        Engine::Json::Value json;
        Engine::Json::WriteContext ctx;
        Engine::Json::Write(json, value, ctx);
        return json.dump();
    }
    // Strict: the JSON reader; lenient: the fallback reader (comments allowed, values of
    // the wrong kind skipped).
    template <class T>
    static bool ReadJsonText(const std::string& text, T& out, bool lenient)
    {
        Engine::Json::Value json = Engine::Json::Value::parse(text, nullptr, false, lenient);
        if (json.is_discarded()) return false;
        Engine::Json::ReadContext ctx;
        Engine::Json::Read(json, out, ctx);
        return lenient || ctx.Ok();
    }
};

// A process-wide string store behind an exchangeable back-end (the preferences here).
class IStorage {
public:
    virtual ~IStorage() = default;
    virtual void Initialize() = 0;
    virtual std::string Load(const std::string& key) = 0;
    virtual void Save(const std::string& key, const std::string& value) = 0;
    virtual void Remove(const std::string& key) = 0;
};

class AndroidPlayerPrefsStorage final : public IStorage {
public:
    void Initialize() override {}
    std::string Load(const std::string& key) override { return CustomPlayerPrefs::GetString(key); }
    void Save(const std::string& key, const std::string& value) override { CustomPlayerPrefs::SetString(key, value, false); }
    void Remove(const std::string& key) override { CustomPlayerPrefs::DeleteKey(key); }
};

using EditorStorage = AndroidPlayerPrefsStorage;

class StorageUtility {
public:
    static StorageUtility& Instance();
    std::string Load(const std::string& key) { return concreteStorage_->Load(key); }
    void Save(const std::string& key, const std::string& value) { concreteStorage_->Save(key, value); }
    void Remove(const std::string& key) { concreteStorage_->Remove(key); }

private:
    StorageUtility();
    std::unique_ptr<IStorage> concreteStorage_;
};

} // namespace Corvel
