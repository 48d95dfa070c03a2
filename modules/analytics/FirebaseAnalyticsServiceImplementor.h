// The Firebase back-end of the analytics dispatcher, over FirebaseManager.
//
// Start: consent goes to the manager, then Initialize subscribes to the manager's end of
// start and runs its module rounds; when they have ended (on a pool thread) the device id
// given before (or, when none was, the one the platform gives now) becomes the Firebase
// user id and the back-end reports Success. It never reports anything else: a failed
// dependency check is logged and events still go to the SDK.
//
// Events leave on a pool task with a copy of their parameters, so they may reach the SDK
// in another order than they were sent; user properties and the user id are set on the
// calling thread. Safe from any thread.
#pragma once

#include "framework/startup/ModuleContracts.h"
#include "modules/analytics/FirebaseManager.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Modules::Firebase {

class FirebaseAnalyticsServiceImplementor final : public Engine::Object, public General::IAnalyticsService {
public:
    explicit FirebaseAnalyticsServiceImplementor(std::shared_ptr<ZuFirebaseSettings> settings);
    ~FirebaseAnalyticsServiceImplementor() override;

    bool IsAsyncWorkAvailable() const override { return true; }
    void SetDeviceId(const std::string& userId) override;
    Engine::Signal<IInitializable*, General::InitializationStatus>& OnServiceInitialized() override { return initialized_; }
    bool IsAsyncInitializationEnabled() const override { return false; }
    void PreInitialize() override {}
    void SetUserConsent(bool isConsentAvailable) override;
    void Initialize() override;
    void SendEvent(const std::string& eventName, const std::optional<General::EventParameters>& parameters) override;
    void SetUserProperty(const std::string& propertyName, const std::string& propertyValue) override;

    // Forwarded to the manager; nothing here calls them.
    void SetScreenName(const std::string& screenName, const std::string& screenClass);
    float GetRemoteSettingsFloat(const std::string& key) const;
    int GetRemoteSettingsInt(const std::string& key) const;
    bool GetRemoteSettingsBool(const std::string& key) const;
    std::string GetRemoteSettingsString(const std::string& key) const;
    bool IsLoggedIn() const;
    void SignIn(const std::string& token, std::function<void(bool)> callback);
    void SetUserData(const std::string& data, std::function<void(bool)> callback);
    void GetUserData(std::function<void(const std::string&)> callback);

    bool IsInitialized() const;
    const std::shared_ptr<ZuFirebaseSettings>& Settings() const { return settings_; }

private:
    void OnFirebaseInitialized();
    void Started(const std::string& deviceId);

    Engine::Signal<IInitializable*, General::InitializationStatus> initialized_;
    std::shared_ptr<ZuFirebaseSettings> settings_;
    mutable std::mutex mutex_;
    bool isInitialized_ = false;
    std::string savedDeviceId_;
    Engine::SignalToken startToken_ = 0;
};

} // namespace Modules::Firebase
