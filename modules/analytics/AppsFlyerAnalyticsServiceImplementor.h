// The AppsFlyer back-end of the analytics dispatcher, over ZuAppsFlyerManager, and the
// store's purchase-analytics provider over the same manager.
//
// Start: the dispatcher's device id is kept, consent goes to the SDK, and Initialize
// starts the SDK with the developer key and that id; the SDK's report (from the native
// side's thread) is mapped 0 Failed, 1 Success, 2 Failed, 3 Warning, any other None and
// reported to the dispatcher. Events leave on a pool task with a copy of their
// parameters, so they may reach the SDK in another order than they were sent; user
// properties are not taken. Safe from any thread.
#pragma once

#include "framework/startup/ModuleContracts.h"
#include "modules/analytics/ZuAppsFlyerManager.h"

#include <functional>
#include <mutex>
#include <string>

namespace Modules::AppsFlyer {

class AppsFlyerAnalyticsServiceImplementor final : public Engine::Object, public General::IAnalyticsService {
public:
    explicit AppsFlyerAnalyticsServiceImplementor(AppsFlyerSettings settings);
    ~AppsFlyerAnalyticsServiceImplementor() override;

    // The framework's status of the SDK's start result.
    static General::InitializationStatus MapStatus(AppsFlyerInitializationStatus status);

    bool IsAsyncWorkAvailable() const override { return true; }
    void SetDeviceId(const std::string& deviceId) override;
    Engine::Signal<IInitializable*, General::InitializationStatus>& OnServiceInitialized() override { return initialized_; }
    bool IsAsyncInitializationEnabled() const override { return false; }
    void PreInitialize() override {}
    void SetUserConsent(bool isConsentAvailable) override;
    void Initialize() override;
    void SendEvent(const std::string& eventName, const std::optional<General::EventParameters>& parameters) override;
    void SetUserProperty(const std::string&, const std::string&) override {}

    // Forwarded to the manager; nothing here calls them.
    static void LogPurchase(const std::string& productName, const std::string& currencyCode, const std::string& price,
                            const std::string& transactionId, const std::string& purchaseDataJson,
                            const std::string& purchaseSignature, const std::string& publicKey);
    static std::string ZuAppsFlyerGetAppsFlyerUID();
    static void TrackCrossPromoImpression(const std::string& appId, const ZuAppsFlyerManager::CrossPromoParameters& parameters,
                                          std::function<void(bool)> callback);
    static void TrackCrossPromoClick(const std::string& appId, const ZuAppsFlyerManager::CrossPromoParameters& parameters);

    const AppsFlyerSettings& Settings() const { return appsFlyerSettings_; }

private:
    void OnAppsFlyerInit(AppsFlyerInitializationStatus status);

    Engine::Signal<IInitializable*, General::InitializationStatus> initialized_;
    AppsFlyerSettings appsFlyerSettings_;
    mutable std::mutex mutex_;
    std::string deviceId_;
    Engine::SignalToken initToken_ = 0;
};

// What the store reports purchases to: the SDK's user id, the application's AppsFlyer
// id and the purchase report. An initialization-queue service (order -7500, registered
// as IPurchaseAnalytics) with no start of its own.
class PurchaseAnalyticsImplementor final : public Engine::Object, public General::IPurchaseAnalytics {
public:
    std::string AnalyticsUserId() override;
    std::string AnalyticsAppId() override;
    void LogPurchase(const std::string& productId, const std::string& currencyCode, const std::string& price,
                     const std::string& transactionId, const std::string& androidPurchaseDataJson,
                     const std::string& androidPurchaseSignature, const std::string& androidPublicKey) override;
};

} // namespace Modules::AppsFlyer
