/*
 * Passes the dispatcher's calls on to the static ZuAppsFlyerManager and turns the manager's start
 * signal into one status report per start. The device id has to be set before Initialize, which
 * copies it, subscribes to the signal and then starts the manager. The report comes back through
 * OnAppsFlyerInit, which drops the subscription, maps the status and emits it. One mutex guards
 * the device id and the subscription token, where a token of 0 means that no report is awaited.
 * Sending events and logging purchases touch neither, so they take no lock.
 */
#include "modules/analytics/AppsFlyerAnalyticsServiceImplementor.h"

#include "engine/threading/ThreadPool.h"

namespace Modules::AppsFlyer {

using General::InitializationStatus;

AppsFlyerAnalyticsServiceImplementor::AppsFlyerAnalyticsServiceImplementor(AppsFlyerSettings settings)
    : appsFlyerSettings_(std::move(settings))
{
}

AppsFlyerAnalyticsServiceImplementor::~AppsFlyerAnalyticsServiceImplementor()
{
    if (initToken_) ZuAppsFlyerManager::OnAppsFlyerInit().Disconnect(initToken_);
}

// None counts as Failed here because the dispatcher takes the framework's None as a completed
// start. A number outside the enumeration, say 7, matches no case and leaves through the last
// return as None.
InitializationStatus AppsFlyerAnalyticsServiceImplementor::MapStatus(AppsFlyerInitializationStatus status)
{
    switch (status) {
    case AppsFlyerInitializationStatus::None: return InitializationStatus::Failed;
    case AppsFlyerInitializationStatus::Success: return InitializationStatus::Success;
    case AppsFlyerInitializationStatus::Failed: return InitializationStatus::Failed;
    case AppsFlyerInitializationStatus::Warning: return InitializationStatus::Warning;
    }
    return InitializationStatus::None;
}

void AppsFlyerAnalyticsServiceImplementor::SetDeviceId(const std::string& deviceId)
{
    // Initialize may read the id on another thread. An id set after Initialize has made its copy
    // is used only by the next Initialize.
    std::lock_guard lock(mutex_);
    deviceId_ = deviceId;
}

void AppsFlyerAnalyticsServiceImplementor::SetUserConsent(bool isConsentAvailable)
{
    ZuAppsFlyerManager::SetUserConsent(isConsentAvailable);
}

void AppsFlyerAnalyticsServiceImplementor::Initialize()
{
    // The subscription holds the object weakly, so it doesn't keep the back-end alive, and a
    // report that comes after its destruction finds nothing to lock and is ignored.
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    std::string deviceId;
    {
        std::lock_guard lock(mutex_);
        // A repeated Initialize replaces the earlier subscription; with both connected, one report
        // would call the handler twice.
        if (initToken_) ZuAppsFlyerManager::OnAppsFlyerInit().Disconnect(initToken_);
        initToken_ = ZuAppsFlyerManager::OnAppsFlyerInit().Connect([weak](AppsFlyerInitializationStatus status) {
            if (auto self = std::static_pointer_cast<AppsFlyerAnalyticsServiceImplementor>(weak.lock())) self->OnAppsFlyerInit(status);
        });
        deviceId = deviceId_;
    }
    // Called after the lock is released and with the handler already connected: a report raised
    // during this call is not missed, and its handler can take the mutex, which is not recursive.
    ZuAppsFlyerManager::Initialize(appsFlyerSettings_, deviceId);
}

void AppsFlyerAnalyticsServiceImplementor::OnAppsFlyerInit(AppsFlyerInitializationStatus status)
{
    {
        std::lock_guard lock(mutex_);
        // The token is tested and cleared under one lock, so of two reports racing in, the first
        // goes on and the second finds 0 and returns.
        if (!initToken_) return;
        ZuAppsFlyerManager::OnAppsFlyerInit().Disconnect(initToken_);
        initToken_ = 0;
    }
    // Emitted outside the lock, so a listener may call SetDeviceId or Initialize from its handler
    // without deadlock.
    initialized_.Emit(this, MapStatus(status));
}

// The task captures no pointer to this object, so it can still run after the back-end is gone.
void AppsFlyerAnalyticsServiceImplementor::SendEvent(const std::string& eventName,
                                                     const std::optional<General::EventParameters>& parameters)
{
    // A copy: the caller may change or drop its parameters as soon as this returns.
    Engine::ThreadPool::Shared().Run(
        [eventName, parameters]() { ZuAppsFlyerManager::LogRichEvent(eventName, parameters); });
}

void AppsFlyerAnalyticsServiceImplementor::LogPurchase(const std::string& productName, const std::string& currencyCode,
                                                       const std::string& price, const std::string& transactionId,
                                                       const std::string& purchaseDataJson, const std::string& purchaseSignature,
                                                       const std::string& publicKey)
{
    ZuAppsFlyerManager::LogPurchase(productName, currencyCode, price, transactionId, purchaseDataJson, purchaseSignature, publicKey);
}

std::string AppsFlyerAnalyticsServiceImplementor::ZuAppsFlyerGetAppsFlyerUID() { return ZuAppsFlyerManager::ZuAppsFlyerGetAppsFlyerUID(); }

void AppsFlyerAnalyticsServiceImplementor::TrackCrossPromoImpression(const std::string& appId,
                                                                     const ZuAppsFlyerManager::CrossPromoParameters& parameters,
                                                                     std::function<void(bool)> callback)
{
    ZuAppsFlyerManager::TrackCrossPromoImpression(appId, parameters, std::move(callback));
}

void AppsFlyerAnalyticsServiceImplementor::TrackCrossPromoClick(const std::string& appId,
                                                                const ZuAppsFlyerManager::CrossPromoParameters& parameters)
{
    ZuAppsFlyerManager::TrackCrossPromoClick(appId, parameters);
}

std::string PurchaseAnalyticsImplementor::AnalyticsUserId() { return ZuAppsFlyerManager::ZuAppsFlyerGetAppsFlyerUID(); }

std::string PurchaseAnalyticsImplementor::AnalyticsAppId() { return ZuAppsFlyerSettings::AppID(); }

void PurchaseAnalyticsImplementor::LogPurchase(const std::string& productId, const std::string& currencyCode,
                                               const std::string& price, const std::string& transactionId,
                                               const std::string& androidPurchaseDataJson,
                                               const std::string& androidPurchaseSignature, const std::string& androidPublicKey)
{
    // All seven arguments are strings, so the compiler would not notice two of them swapped; keep
    // the order equal to the manager's.
    ZuAppsFlyerManager::LogPurchase(productId, currencyCode, price, transactionId, androidPurchaseDataJson,
                                    androidPurchaseSignature, androidPublicKey);
}

} // namespace Modules::AppsFlyer

// Only the purchase provider carries the queue attribute; the back-end is registered without one,
// since the dispatcher starts it.
BRIM_TYPE(Modules::AppsFlyer::AppsFlyerAnalyticsServiceImplementor, "Modules.AppsFlyer",
          .Implements<Modules::General::IAnalyticsService>())
BRIM_TYPE(Modules::AppsFlyer::PurchaseAnalyticsImplementor, "Modules.AppsFlyer",
          .Implements<Modules::General::IPurchaseAnalytics>()
              .Attribute(Modules::General::InitQueueServiceAttribute(-7500,
                                                                     Engine::TypeOf<Modules::General::IPurchaseAnalytics>())))
