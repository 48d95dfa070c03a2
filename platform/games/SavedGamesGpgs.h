// Game progress kept in the player's saved game of the games services: values set and
// read in memory by key, the whole table written to the native side as one JSON object
// on Save and read back whole by LoadGameProgress, through
// com.zunkit.ZuSocialGPGS.ZuSavedGamesGPGS. Main thread.
//
//   auto store = GpgsManager::SavedGamesGpgs();
//   store->OnProgressLoad().Connect([](bool loaded) { ... });
//   store->Initialize();                      // signs in first when needed
//   store->SetInt("level", 5, true);          // saved at once
//
// Talking to the native side needs the store initialised (the player signed in) and the
// Drive and Games permissions; before that Save, LoadGameProgress and
// DeleteGameProgress do nothing, and setters change only the table. A load answer
// replaces the table (values set before it are dropped by it); a failed save clears
// IsLoaded and loads again before OnProgressSaved(false). A save or load the native side
// does not answer within 30 s ends as failed (a save then loads again); its late answer
// is dropped. A load answer that is not a JSON object empties the table and raises
// OnProgressLoad(false).
//
// Getters convert a stored number, boolean or date to the kind asked for: a fraction to
// an integer rounds half to even, a number to a boolean is true when not zero, a boolean
// to a number 1 or 0, anything to a text its text. A value out of the kind's range
// throws std::overflow_error, a date to or from a number (or a boolean)
// Corvel::InvalidCastException. A stored text or other JSON value gives the default
// unless it already is of the kind. A load gives whole numbers as 64-bit integers,
// fractions as doubles, and texts in the date form of the JSON writer as dates.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/DateTime.h"
#include "engine/core/Signal.h"
#include "engine/sdk/JavaBridge.h"
#include "engine/types/Object.h"
#include "platform/games/GpgsInterfaces.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace ZunKit {

namespace Internal {
class AnswerGate;
}

// One value of the table; monostate is JSON null.
using SavedGameValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, Engine::DateTime,
                                    std::string, Engine::Json::Value>;

class ISavedGamesGpgs {
public:
    virtual ~ISavedGamesGpgs() = default;
    // Whether the load answer gave a saved game.
    virtual Engine::Signal<bool>& OnProgressLoad() = 0;
    // Whether the native side saved it.
    virtual Engine::Signal<bool>& OnProgressSaved() = 0;
    virtual bool IsAuthenticated() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Initialize() = 0;
    virtual void SetBool(const std::string& key, bool value, bool shouldSaveImmediately = false) = 0;
    virtual void SetFloat(const std::string& key, float value, bool shouldSaveImmediately = false) = 0;
    virtual void SetDouble(const std::string& key, double value, bool shouldSaveImmediately = false) = 0;
    virtual void SetInt(const std::string& key, std::int32_t value, bool shouldSaveImmediately = false) = 0;
    virtual void SetDateTime(const std::string& key, Engine::DateTime value, bool shouldSaveImmediately = false) = 0;
    virtual void SetString(const std::string& key, std::string value, bool shouldSaveImmediately = false) = 0;
    virtual bool GetBool(const std::string& key, bool defaultValue) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual double GetDouble(const std::string& key, double defaultValue) = 0;
    virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) = 0;
    virtual Engine::DateTime GetDateTime(const std::string& key, Engine::DateTime defaultValue) = 0;
    virtual std::string GetString(const std::string& key, std::string defaultValue) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    // Removes a present key and saves.
    virtual void DeleteKey(const std::string& key) = 0;
    // Empties a table that is not empty and saves.
    virtual void DeleteAll() = 0;
    virtual void Save() = 0;
    virtual void LoadGameProgress() = 0;
    virtual void DeleteGameProgress() = 0;
};

class SavedGamesGpgs final : public Engine::Object, public ISavedGamesGpgs {
public:
    static constexpr const char* JavaClassName = "com.zunkit.ZuSocialGPGS.ZuSavedGamesGPGS";
    static constexpr const char* MethodInit = "ZuSavedGamesGPGSInit";
    static constexpr const char* MethodSetCallbacks = "ZuSavedGamesGPGSSetCallbacks";
    static constexpr const char* MethodSaveGameProgress = "ZuSavedGamesGPGSSaveGameProgress";
    static constexpr const char* MethodLoadGameProgress = "ZuSavedGamesGPGSLoadGameProgress";
    static constexpr const char* MethodDeleteGameProgress = "ZuSavedGamesGPGSDeleteGameProgress";

    class IJavaClassHandle {
    public:
        virtual ~IJavaClassHandle() = default;
        virtual void CallStatic(const std::string& methodName, const Engine::Sdk::JavaArgs& args) = 0;
    };
    // Over the engine's handle of the store's Java class; the one the store makes.
    class ActualJavaClassHandle;
    // Calls nothing.
    class DummyJavaClassHandle final : public IJavaClassHandle {
    public:
        void CallStatic(const std::string&, const Engine::Sdk::JavaArgs&) override {}
    };

    explicit SavedGamesGpgs(std::shared_ptr<ISocialGpgs> socialGpgs);
    ~SavedGamesGpgs() override;

    Engine::Signal<bool>& OnProgressLoad() override { return onProgressLoad_; }
    Engine::Signal<bool>& OnProgressSaved() override { return onProgressSaved_; }
    bool IsAuthenticated() override;
    bool IsLoaded() const override { return isLoaded_; }
    void Initialize() override;
    void SetBool(const std::string& key, bool value, bool shouldSaveImmediately = false) override;
    void SetFloat(const std::string& key, float value, bool shouldSaveImmediately = false) override;
    void SetDouble(const std::string& key, double value, bool shouldSaveImmediately = false) override;
    void SetInt(const std::string& key, std::int32_t value, bool shouldSaveImmediately = false) override;
    void SetDateTime(const std::string& key, Engine::DateTime value, bool shouldSaveImmediately = false) override;
    void SetString(const std::string& key, std::string value, bool shouldSaveImmediately = false) override;
    bool GetBool(const std::string& key, bool defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    double GetDouble(const std::string& key, double defaultValue) override;
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) override;
    Engine::DateTime GetDateTime(const std::string& key, Engine::DateTime defaultValue) override;
    std::string GetString(const std::string& key, std::string defaultValue) override;
    bool HasKey(const std::string& key) const override { return gameProgress_.count(key) > 0; }
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    void Save() override;
    void LoadGameProgress() override;
    void DeleteGameProgress() override;

    // The native side's answers (the targets of the proxies "ZuSavedGamesGPGSSetCallbacks"
    // registers, after the time-out check).
    void OnGameProgressSaved(bool success);
    void OnJsonGameProgressLoaded(const std::string& json);

    const std::map<std::string, SavedGameValue>& GameProgress() const { return gameProgress_; }
    // The table as the saved game's JSON text.
    std::string GameProgressJson() const;

private:
    IJavaClassHandle& JavaClass();
    std::weak_ptr<SavedGamesGpgs> WeakSelf();
    void Set(const std::string& key, SavedGameValue value, bool shouldSaveImmediately);
    // The stored value, or null when the key is missing.
    const SavedGameValue* Find(const std::string& key) const;

    Engine::Signal<bool> onProgressLoad_;
    Engine::Signal<bool> onProgressSaved_;
    bool isInitialized_ = false;
    std::map<std::string, SavedGameValue> gameProgress_;
    std::shared_ptr<ISocialGpgs> socialGpgs_;
    std::unique_ptr<IJavaClassHandle> javaClassHandle_;
    bool isLoaded_ = false;
    std::shared_ptr<Internal::AnswerGate> saveAnswers_;
    std::shared_ptr<Internal::AnswerGate> loadAnswers_;
};

// For builds outside the Google Play store: never signed in, never loaded, nothing
// stored; getters give the zero value of their kind, not the default.
class SavedGamesGpgsDummy final : public Engine::Object, public ISavedGamesGpgs {
public:
    Engine::Signal<bool>& OnProgressLoad() override { return onProgressLoad_; }
    Engine::Signal<bool>& OnProgressSaved() override { return onProgressSaved_; }
    bool IsAuthenticated() override { return false; }
    bool IsLoaded() const override { return false; }
    void Initialize() override {}
    void SetBool(const std::string&, bool, bool = false) override {}
    void SetFloat(const std::string&, float, bool = false) override {}
    void SetDouble(const std::string&, double, bool = false) override {}
    void SetInt(const std::string&, std::int32_t, bool = false) override {}
    void SetDateTime(const std::string&, Engine::DateTime, bool = false) override {}
    void SetString(const std::string&, std::string, bool = false) override {}
    bool GetBool(const std::string&, bool) override { return false; }
    float GetFloat(const std::string&, float) override { return 0; }
    double GetDouble(const std::string&, double) override { return 0; }
    std::int32_t GetInt(const std::string&, std::int32_t) override { return 0; }
    Engine::DateTime GetDateTime(const std::string&, Engine::DateTime) override { return {}; }
    std::string GetString(const std::string&, std::string) override { return {}; }
    bool HasKey(const std::string&) const override { return false; }
    void DeleteKey(const std::string&) override {}
    void DeleteAll() override {}
    void Save() override {}
    void LoadGameProgress() override {}
    void DeleteGameProgress() override {}

private:
    Engine::Signal<bool> onProgressLoad_;
    Engine::Signal<bool> onProgressSaved_;
};

} // namespace ZunKit
