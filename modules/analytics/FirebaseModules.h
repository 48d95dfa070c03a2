// The Firebase modules: one interface per part of the SDK (analytics, authentication,
// crash reporting, database, initialization, remote configuration), each with its
// working implementation and its stand-by ones that do nothing or give fixed answers.
// Here only the initialization and the analytics modules do real work; the others start
// at once. FirebaseManager holds one module per interface and starts them by priority.
#pragma once

#include "engine/core/Signal.h"
#include "engine/sdk/FirebaseSdk.h"
#include "engine/types/Object.h"
#include "modules/analytics/FirebaseSettings.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Modules::Firebase {

// Text parameters in order; a value may be missing (it reaches the SDK without one).
using FirebaseParameters = Engine::Sdk::SdkParameters;

class IFirebaseModule {
public:
    virtual ~IFirebaseModule() = default;
    // Modules of a higher priority start first; equal priorities start together.
    virtual int InitializationPriority() const = 0;
    // Starts the module; `done` runs once, on any thread, when its start has ended.
    virtual void Initialize(const std::shared_ptr<ZuFirebaseSettings>& settings, std::function<void()> done) = 0;
};

class IFirebaseAnalytics : public IFirebaseModule {
public:
    virtual void SetUserConsent(bool isConsentAvailable) = 0;
    // Absent or empty parameters: the event alone.
    virtual void LogEvent(const std::string& eventName, const std::optional<FirebaseParameters>& parameters) = 0;
    virtual void SetUserProperty(const std::string& propertyName, const std::string& propertyValue) = 0;
    virtual void SetScreenName(const std::string& screenName, const std::string& screenClass) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
};

class IFirebaseAuthentication : public IFirebaseModule {
public:
    virtual bool IsLoggedIn() const = 0;
    virtual void SignIn(const std::string& token, std::function<void(bool)> callback) = 0;
};

class IFirebaseCrashlytics : public IFirebaseModule {};

class IFirebaseDatabase : public IFirebaseModule {
public:
    virtual void SetUserData(const std::string& data, std::function<void(bool)> callback) = 0;
    virtual void GetUserData(std::function<void(const std::string&)> callback) = 0;
};

class IFirebaseInitialization : public IFirebaseModule {};

class IFirebaseRemoteConfig : public IFirebaseModule {
public:
    virtual Engine::Signal<bool>& OnRemoteConfigFetch() = 0;
    virtual bool IsDataFetched() const = 0;
    virtual float GetRemoteSettingsFloat(const std::string& key) const = 0;
    virtual int GetRemoteSettingsInt(const std::string& key) const = 0;
    virtual bool GetRemoteSettingsBool(const std::string& key) const = 0;
    virtual std::string GetRemoteSettingsString(const std::string& key) const = 0;
};

// ---------------------------------------------------------------- analytics

// Everything goes to the SDK. Consent is passed on as given.
class FirebaseAnalyticsImplementation : public Engine::Object, public IFirebaseAnalytics {
public:
    static constexpr const char* RequestedConsentFormat = "[Firebase] Requested set user consent to {0}";
    static constexpr const char* ConsentFormat = "[Firebase] Set user consent to {0}";

    int InitializationPriority() const override { return 0; }
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override;
    void SetUserConsent(bool isConsentAvailable) override;
    void LogEvent(const std::string& eventName, const std::optional<FirebaseParameters>& parameters) override;
    void SetUserProperty(const std::string& propertyName, const std::string& propertyValue) override;
    void SetScreenName(const std::string& screenName, const std::string& screenClass) override;
    void SetUserId(const std::string& userId) override;
};

// Consent and the user id reach the SDK; events, user properties and screen names do not.
class FirebaseAnalyticsAttribution final : public FirebaseAnalyticsImplementation {
public:
    void LogEvent(const std::string&, const std::optional<FirebaseParameters>&) override {}
    void SetUserProperty(const std::string&, const std::string&) override {}
    void SetScreenName(const std::string&, const std::string&) override {}
};

class FirebaseAnalyticsDummy final : public Engine::Object, public IFirebaseAnalytics {
public:
    int InitializationPriority() const override { return 0; }
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override;
    void SetUserConsent(bool) override {}
    void LogEvent(const std::string&, const std::optional<FirebaseParameters>&) override {}
    void SetUserProperty(const std::string&, const std::string&) override {}
    void SetScreenName(const std::string&, const std::string&) override {}
    void SetUserId(const std::string&) override {}
};

// ---------------------------------------------------------------- the others

// Present without SDK calls: the crash reporter stand-in hears of exceptions through the
// engine's log (engine/sdk/CrashReporter.h).
class FirebaseCrashlyticsImplementation final : public Engine::Object, public IFirebaseCrashlytics {
public:
    int InitializationPriority() const override { return 0; }
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override;
};

class FirebaseCrashlyticsDummy final : public Engine::Object, public IFirebaseCrashlytics {
public:
    int InitializationPriority() const override { return 0; }
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override;
};

class FirebaseDatabaseDummy final : public Engine::Object, public IFirebaseDatabase {
public:
    int InitializationPriority() const override { return 0; }
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override;
    void SetUserData(const std::string&, std::function<void(bool)> callback) override;
    void GetUserData(std::function<void(const std::string&)> callback) override;
};

class FirebaseAuthenticationDummy final : public Engine::Object, public IFirebaseAuthentication {
public:
    int InitializationPriority() const override { return 0; }
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override;
    bool IsLoggedIn() const override { return false; }
    void SignIn(const std::string&, std::function<void(bool)> callback) override;
};

class FirebaseRemoteConfigDummy final : public Engine::Object, public IFirebaseRemoteConfig {
public:
    int InitializationPriority() const override { return 0; }
    // Tells its subscribers that nothing was fetched, then ends.
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override;
    Engine::Signal<bool>& OnRemoteConfigFetch() override { return onRemoteConfigFetch_; }
    bool IsDataFetched() const override { return false; }
    float GetRemoteSettingsFloat(const std::string&) const override { return 0.0f; }
    int GetRemoteSettingsInt(const std::string&) const override { return 0; }
    bool GetRemoteSettingsBool(const std::string&) const override { return false; }
    std::string GetRemoteSettingsString(const std::string&) const override { return {}; }

private:
    Engine::Signal<bool> onRemoteConfigFetch_;
};

// Checks the SDK's dependencies (the answer comes on a pool thread); when they are
// available keeps the default app and turns the SDK's debug log on, else logs the status.
class FirebaseInitializationImplementation final : public Engine::Object, public IFirebaseInitialization {
public:
    static constexpr const char* DependencyErrorFormat = "Could not resolve all Firebase dependencies: {0}";

    int InitializationPriority() const override { return 100; }
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override;
    std::shared_ptr<Engine::Sdk::FirebaseApp> FirebaseApp() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Engine::Sdk::FirebaseApp> firebaseApp_;
};

class FirebaseInitializationDummy final : public Engine::Object, public IFirebaseInitialization {
public:
    int InitializationPriority() const override { return 0; }
    void Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) override;
};

} // namespace Modules::Firebase
