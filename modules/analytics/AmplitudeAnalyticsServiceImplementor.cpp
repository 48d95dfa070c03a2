/*
 * Passes analytics calls on to the Amplitude SDK: Initialize starts it once with the key from the
 * settings, and events and user properties go through while ShouldSend allows it. The user id may
 * arrive before or after the start, so it is kept along with the started flag, both under mutex_.
 * The SDK calls themselves are made outside the lock.
 */
#include "modules/analytics/AmplitudeAnalyticsServiceImplementor.h"

#include "engine/content/Serialization.h"
#include "engine/sdk/AmplitudeSdk.h"
#include "framework/common/BuildSettings.h"
#include "framework/common/CustomDebug.h"

namespace Modules::AmplitudeAnalytics {

using Corvel::CustomDebug;
using Engine::Sdk::AmplitudeSdk;
using General::InitializationStatus;

namespace {

// The format must contain "{0}": without it find returns npos and replace throws
// std::out_of_range.
std::string WithValue(const char* format, bool value)
{
    std::string text = format;
    text.replace(text.find("{0}"), 3, value ? "True" : "False");
    return text;
}

} // namespace

std::string AmplitudeSettings::ApiKey() const
{
    // A key in the build settings wins; the asset's own key is the fallback.
    const std::string configured = Corvel::BuildSettings::Current().amplitudeApiKey;
    return !configured.empty() ? configured : apiKey;
}

AmplitudeAnalyticsServiceImplementor::AmplitudeAnalyticsServiceImplementor(std::shared_ptr<AmplitudeSettings> settings)
    : settings_(std::move(settings))
{
}

void AmplitudeAnalyticsServiceImplementor::SetDeviceId(const std::string& userId)
{
    bool initialized;
    {
        std::lock_guard lock(mutex_);
        deviceId_ = userId;
        initialized = isInitialized_;
    }
    // Before the start the id is only kept, and Initialize hands it over after Init.
    if (initialized) AmplitudeSdk::SetUserId(userId);
}

void AmplitudeAnalyticsServiceImplementor::SetUserConsent(bool isConsentAvailable)
{
    CustomDebug::Log(WithValue(RequestedConsentFormat, isConsentAvailable));
    // The SDK takes the opposite sense: consent given means opt-out false.
    AmplitudeSdk::SetOptOut(!isConsentAvailable);
    CustomDebug::Log(WithValue(ConsentFormat, isConsentAvailable));
}

void AmplitudeAnalyticsServiceImplementor::Initialize()
{
    std::string deviceId;
    bool first;
    {
        std::lock_guard lock(mutex_);
        // Tested and set under one lock, so of two simultaneous calls only one starts the SDK.
        first = !isInitialized_;
        isInitialized_ = true;
        deviceId = deviceId_;
    }
    // The SDK starts once; a second start only reports again.
    if (first) {
        AmplitudeSdk::Init(settings_ ? settings_->ApiKey() : std::string());
        if (!deviceId.empty()) AmplitudeSdk::SetUserId(deviceId);
    }
    initialized_.Emit(this, InitializationStatus::Success);
}

void AmplitudeAnalyticsServiceImplementor::SendEvent(const std::string& eventName,
                                                     const std::optional<General::EventParameters>& parameters)
{
    if (!ShouldSend()) return;
    // Stays empty when the caller gave no parameters, which keeps that case distinct from an empty
    // list.
    std::optional<Engine::Sdk::SdkParameters> properties;
    if (parameters) {
        properties.emplace();
        properties->reserve(parameters->Count());
        for (const auto& [name, value] : *parameters) properties->emplace_back(name, value);
    }
    AmplitudeSdk::LogEvent(eventName, properties);
}

void AmplitudeAnalyticsServiceImplementor::SetUserProperty(const std::string& propertyName, const std::string& propertyValue)
{
    if (ShouldSend()) AmplitudeSdk::SetUserProperty(propertyName, propertyValue);
}

} // namespace Modules::AmplitudeAnalytics

BRIM_ASSET(Modules::AmplitudeAnalytics::AmplitudeSettings, "Modules.AmplitudeAnalytics")
BRIM_TYPE(Modules::AmplitudeAnalytics::AmplitudeAnalyticsServiceImplementor, "Modules.AmplitudeAnalytics",
          .Implements<Modules::General::IAnalyticsService>())
