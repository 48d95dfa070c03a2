// The Amplitude back-end of the analytics dispatcher, over the product-analytics SDK, and
// its settings asset (found among the resources as "AmplitudeSettings"). The asset's API
// key is a placeholder: the build setting "amplitudeApiKey" (BRIM_AMPLITUDE_API_KEY,
// framework/common/BuildSettings.h) stands in for it when set.
//
// Consent is passed to the SDK as given (opted out without it). The start initialises
// the SDK with the key, sets the device id as the user id, and reports Success at once.
// Events and user properties go to the SDK on the calling thread while the asset says to
// send game analytics; otherwise they stop here. Safe from any thread.
#pragma once

#include "framework/common/ScriptableSingleton.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <mutex>
#include <string>

namespace Modules::AmplitudeAnalytics {

class AmplitudeSettings final : public Corvel::ScriptableSingleton<AmplitudeSettings> {
public:
    bool shouldSendGameAnalytics = false;
    // A placeholder in the repository; see ApiKey().
    std::string apiKey;
    BRIM_FIELDS(shouldSendGameAnalytics, apiKey)

    // The build setting when set, else the asset's value. A key: never logged.
    std::string ApiKey() const;
};

class AmplitudeAnalyticsServiceImplementor final : public Engine::Object, public General::IAnalyticsService {
public:
    static constexpr const char* RequestedConsentFormat = "[Amplitude] Requested set user consent to {0}";
    static constexpr const char* ConsentFormat = "[Amplitude] Set user consent to {0}";

    explicit AmplitudeAnalyticsServiceImplementor(std::shared_ptr<AmplitudeSettings> settings);

    bool IsAsyncWorkAvailable() const override { return true; }
    void SetDeviceId(const std::string& userId) override;
    Engine::Signal<IInitializable*, General::InitializationStatus>& OnServiceInitialized() override { return initialized_; }
    bool IsAsyncInitializationEnabled() const override { return false; }
    void PreInitialize() override {}
    void SetUserConsent(bool isConsentAvailable) override;
    void Initialize() override;
    void SendEvent(const std::string& eventName, const std::optional<General::EventParameters>& parameters) override;
    void SetUserProperty(const std::string& propertyName, const std::string& propertyValue) override;

    const std::shared_ptr<AmplitudeSettings>& Settings() const { return settings_; }

private:
    bool ShouldSend() const { return settings_ && settings_->shouldSendGameAnalytics; }

    Engine::Signal<IInitializable*, General::InitializationStatus> initialized_;
    std::shared_ptr<AmplitudeSettings> settings_;
    mutable std::mutex mutex_;
    std::string deviceId_;
    bool isInitialized_ = false;
};

} // namespace Modules::AmplitudeAnalytics
