/*
 * Connects the analytics dispatcher's service interface to the static FirebaseManager. Initialize
 * subscribes to the manager's end of start and then starts it; the handler marks this object
 * initialized, settles on a device id and reports success through Started. The mutex guards the
 * flag, the saved id and the subscription token, which are touched from several threads. Callbacks
 * that come back later hold only a weak reference, so they do nothing once the object is gone.
 */
#include "modules/analytics/FirebaseAnalyticsServiceImplementor.h"

#include "engine/threading/MainThread.h"
#include "engine/threading/ThreadPool.h"
#include "modules/analytics/AnalyticsPlatform.h"

namespace Modules::Firebase {

using General::InitializationStatus;

FirebaseAnalyticsServiceImplementor::FirebaseAnalyticsServiceImplementor(std::shared_ptr<ZuFirebaseSettings> settings)
    : settings_(std::move(settings))
{
}

FirebaseAnalyticsServiceImplementor::~FirebaseAnalyticsServiceImplementor()
{
    // A zero token means that no subscription is left: either Initialize has not run or the
    // handler has already removed it.
    if (startToken_) FirebaseManager::OnInitialize().Disconnect(startToken_);
}

void FirebaseAnalyticsServiceImplementor::SetDeviceId(const std::string& userId)
{
    bool initialized;
    {
        std::lock_guard lock(mutex_);
        savedDeviceId_ = userId;
        initialized = isInitialized_;
    }
    // Before the start has ended the id is only saved, and OnFirebaseInitialized picks it up. The
    // flag is copied under the lock so that the manager is called without holding it.
    if (initialized) FirebaseManager::SetUserId(userId);
}

void FirebaseAnalyticsServiceImplementor::SetUserConsent(bool isConsentAvailable)
{
    FirebaseManager::SetUserConsent(isConsentAvailable);
}

void FirebaseAnalyticsServiceImplementor::Initialize()
{
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    {
        std::lock_guard lock(mutex_);
        // A repeated Initialize replaces the earlier subscription, so one end of start is not
        // handled twice.
        if (startToken_) FirebaseManager::OnInitialize().Disconnect(startToken_);
        startToken_ = FirebaseManager::OnInitialize().Connect([weak] {
            if (auto self = std::static_pointer_cast<FirebaseAnalyticsServiceImplementor>(weak.lock())) self->OnFirebaseInitialized();
        });
    }
    // Runs after the subscription, so the end of start cannot be missed, and outside the lock,
    // because the handler takes the same mutex and would block if it were called on this thread.
    FirebaseManager::Initialize(settings_);
}

void FirebaseAnalyticsServiceImplementor::OnFirebaseInitialized()
{
    std::string deviceId;
    {
        std::lock_guard lock(mutex_);
        FirebaseManager::OnInitialize().Disconnect(startToken_);
        startToken_ = 0;
        // Set in the same locked step that reads the saved id. An id given by another thread is
        // therefore either saved in time to be read here or sees the flag and goes to the manager
        // itself.
        isInitialized_ = true;
        deviceId = savedDeviceId_;
    }
    if (!deviceId.empty()) {
        Started(deviceId);
        return;
    }
    // The platform gives the device id on the main thread only; the rounds ended on a pool thread.
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    Engine::MainThread::Post([weak] {
        Analytics::AnalyticsPlatform::RequestDeviceId([weak](const std::string& id) {
            if (auto self = std::static_pointer_cast<FirebaseAnalyticsServiceImplementor>(weak.lock())) self->Started(id);
        });
    });
}

void FirebaseAnalyticsServiceImplementor::Started(const std::string& deviceId)
{
    // The flag is already true here, so the id reaches the manager before listeners hear of
    // success and begin to send.
    SetDeviceId(deviceId);
    initialized_.Emit(this, InitializationStatus::Success);
}

bool FirebaseAnalyticsServiceImplementor::IsInitialized() const
{
    std::lock_guard lock(mutex_);
    return isInitialized_;
}

void FirebaseAnalyticsServiceImplementor::SendEvent(const std::string& eventName,
                                                    const std::optional<General::EventParameters>& parameters)
{
    // Missing parameters stay missing and do not become an empty list; the manager receives the
    // two as different values.
    std::optional<FirebaseParameters> copy;
    if (parameters) {
        copy.emplace();
        copy->reserve(parameters->Count());
        for (const auto& [name, value] : *parameters) copy->emplace_back(name, value);
    }
    // The task owns its name and parameters and does not capture this object, so it can run after
    // both the caller's arguments and the back-end are gone.
    Engine::ThreadPool::Shared().Run(
        [eventName, copy = std::move(copy)] { FirebaseManager::LogEvent(eventName, copy); });
}

void FirebaseAnalyticsServiceImplementor::SetUserProperty(const std::string& propertyName, const std::string& propertyValue)
{
    FirebaseManager::SetUserProperty(propertyName, propertyValue);
}

void FirebaseAnalyticsServiceImplementor::SetScreenName(const std::string& screenName, const std::string& screenClass)
{
    FirebaseManager::SetScreenName(screenName, screenClass);
}

float FirebaseAnalyticsServiceImplementor::GetRemoteSettingsFloat(const std::string& key) const
{
    // Like the other forwarders here, it asks the manager without checking isInitialized_, so the
    // answer before the start has ended is the manager's affair.
    return FirebaseManager::GetRemoteSettingsFloat(key);
}

int FirebaseAnalyticsServiceImplementor::GetRemoteSettingsInt(const std::string& key) const
{
    return FirebaseManager::GetRemoteSettingsInt(key);
}

bool FirebaseAnalyticsServiceImplementor::GetRemoteSettingsBool(const std::string& key) const
{
    return FirebaseManager::GetRemoteSettingsBool(key);
}

std::string FirebaseAnalyticsServiceImplementor::GetRemoteSettingsString(const std::string& key) const
{
    return FirebaseManager::GetRemoteSettingsString(key);
}

bool FirebaseAnalyticsServiceImplementor::IsLoggedIn() const { return FirebaseManager::IsLoggedIn(); }

void FirebaseAnalyticsServiceImplementor::SignIn(const std::string& token, std::function<void(bool)> callback)
{
    // The callback is moved on and no copy is kept, so destroying this object does not cancel it
    // here.
    FirebaseManager::SignIn(token, std::move(callback));
}

void FirebaseAnalyticsServiceImplementor::SetUserData(const std::string& data, std::function<void(bool)> callback)
{
    FirebaseManager::SetUserData(data, std::move(callback));
}

void FirebaseAnalyticsServiceImplementor::GetUserData(std::function<void(const std::string&)> callback)
{
    FirebaseManager::GetUserData(std::move(callback));
}

} // namespace Modules::Firebase

BRIM_TYPE(Modules::Firebase::FirebaseAnalyticsServiceImplementor, "Modules.Firebase",
          .Implements<Modules::General::IAnalyticsService>())
