// The ad module's core over the framework's services initializer: the rule library, the
// placements, the analytics tracker, one controller per kind of ad, the started ad
// services by class, whether a banner is wanted, and the lock reasons per module. It
// answers the placement checks and keeps the banner up while it is wanted and allowed;
// AdvertisingManager adds the start, the request path and the reactions to results.
//
// Main thread, except the start reports of the ad services (any thread, under the
// services initializer's lock).
#pragma once

#include "engine/core/Signal.h"
#include "framework/startup/ModuleContracts.h"
#include "framework/startup/ServicesInitializer.h"
#include "meta/ads/AdAnalyticsTracker.h"
#include "meta/ads/AdAvailability.h"
#include "meta/ads/AdPlacements.h"
#include "meta/ads/AdvertisingController.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

namespace Modules::Advertising {

class BaseAdvertisingManager : public General::ServicesInitializer, public IAdAvailabilityContext {
public:
    using AdCallback = std::function<void(AdActionResultType)>;
    using AdResultSignal = Engine::Signal<AdModule, AdActionResultType>;
    using AdClickSignal = Engine::Signal<AdModule>;

    static constexpr const char* NotImplementedFormat = "{0} is not implemented!";

    BaseAdvertisingManager();
    ~BaseAdvertisingManager() override;

    virtual AdResultSignal& OnAdRespond() { return onAdRespond_; }
    virtual AdResultSignal& OnAdShow() { return onAdShow_; }
    virtual AdResultSignal& OnAdHide() { return onAdHide_; }
    virtual AdClickSignal& OnAdClick() { return onAdClick_; }

    // The interstitial, rewarded-video or cross-promotion controller is showing.
    bool IsFullScreenAdShowing() const override;
    bool IsBannerShowing() const { return bannerController.IsShowing(); }

    // The started service of class T; none, with the error "Service with type {T} is
    // empty", when no started service is of that class.
    template <class T>
    std::shared_ptr<T> GetService() const
    {
        {
            std::lock_guard lock(servicesLock_);
            const auto found = availableAdvertisingServices_.find(std::type_index(typeid(T)));
            if (found != availableAdvertisingServices_.end())
                if (auto service = std::dynamic_pointer_cast<T>(found->second.service)) return service;
        }
        LogEmptyService(ClassName(typeid(T)));
        return nullptr;
    }

    // False for a module outside RewardedVideo, Interstitial and Banner (with the error
    // "{module} is not implemented!") and while a full-screen ad shows; else the placement's
    // answer (a name without entry is derived from "Default" and kept).
    virtual bool IsAdModuleByPlacementAvailable(AdModule module, const std::string& placementName);
    // The base request: the show by module, without the network and rule checks.
    virtual void TryShowAdByModule(AdModule module, const std::string& adShowingPlacement, AdCallback callback = {});
    // Banner: no longer wanted, hidden (the callback hears Success, or Error when it was
    // marked showing without an active service). RewardedVideo and Interstitial: the
    // controller clears its flag, the callback hears Error, and NotImplementedException
    // follows. Other modules: the error log only.
    virtual void TryHideAdByModule(AdModule module, AdCallback callback = {});
    // One reason more or less; the same reason may be there several times and each unlock
    // removes one. A banner lock or unlock updates the banner. KeyNotFoundException for a
    // module other than Banner, Interstitial and RewardedVideo.
    virtual void LockAd(AdModule adModule, const std::string& reason);
    virtual void UnlockAd(AdModule adModule, const std::string& reason);
    virtual bool IsCrossPromoInterstitialAvailable(const std::string& placement);

    // What the rules read of the manager.
    bool HasLockReasons(AdModule module) const override;
    bool IsAdServiceAvailable(AdModule module, const std::string& placement) override;
    bool IsCrossPromoServiceAvailable(const std::string& placement) override;
    bool IsSubscriptionShowing() const override { return false; }
    Engine::DateTime LastInterstitialShowDateTime() const override { return Engine::DateTime::MinValue(); }
    float InactivityTime() const override { return 0.0f; }
    int InterstitialTimesShown() const override { return 0; }
    IAdvertisingNecessaryInfo* AdvertisingNecessaryInfo() const override { return nullptr; }
    General::IInGameAdvertisingAbTestData* InGameAdvertisingAbTestData() const override { return nullptr; }
    General::ICrossPromoAdvertisingAbTestData* CrossPromoAdvertisingAbTestData() const override { return nullptr; }

    bool IsNeedShowBanner() const { return isNeedShowBanner; }
    const BannerController& Banner() const { return bannerController; }
    const InterstitialController& Interstitial() const { return interstitialController; }
    const RewardedVideoController& RewardedVideo() const { return rewardedVideoController; }
    const CrossPromoController& CrossPromo() const { return crossPromoController; }
    AdPlacementsController& Placements() { return adPlacementsController; }

protected:
    // The controllers' signals reach the four handlers below.
    void ConnectControllers();
    virtual void FillPreDefinedAvailabilityParameters();
    virtual void FillPreDefinedPlacements();
    virtual void Controller_OnAdHide(AdModule module, AdActionResultType result, const std::string& errorDescription,
                                     const std::string& adIdentifier);
    virtual void Controller_OnAdRespond(AdModule module, int delay, AdActionResultType result,
                                        const std::string& errorDescription, const std::string& adIdentifier);
    virtual void Controller_OnAdShow(AdModule module, AdActionResultType result, int delay,
                                     const std::string& errorDescription, const std::string& adIdentifier,
                                     const std::string& placement);
    virtual void Controller_OnAdClick(AdModule module, const std::string& adIdentifier, const std::string& placement);

    // Banner: wanted, under this placement, then updated with the callback. Full screen:
    // the banner hidden, then the controller's show. Returns whether a full-screen
    // controller began a show.
    bool ShowAdByModule(AdModule module, const std::string& placement, AdCallback callback);
    // Shows the banner when it is wanted and the placement allows it; else hides it and
    // the callback hears NotAvailable.
    void UpdateBanner(const std::string& placement, AdCallback callback = {});
    void UpdateBanner() { UpdateBanner(bannerController.AdvertisingPlacement()); }

    // Records each started service under its class; a second started service of a class
    // already there throws ArgumentException (while its start report is handled).
    void AvailableServices_OnCollectionChanged(General::ServicesCollectionChange change,
                                               const std::shared_ptr<General::IInitializable>& service) override;

    static std::string ClassName(const std::type_info& type);
    static void LogEmptyService(const std::string& className);
    static void LogNotImplemented(AdModule module);

    AdAvailabilityParametersLib availabilityParametersLib;
    AdPlacementsController adPlacementsController;
    AdAnalyticsTracker analyticsTracker;
    CrossPromoController crossPromoController;
    BannerController bannerController;
    InterstitialController interstitialController;
    RewardedVideoController rewardedVideoController;
    bool isNeedShowBanner = false;
    std::map<AdModule, std::vector<std::string>> lockAdReasons{
        {AdModule::Banner, {}}, {AdModule::Interstitial, {}}, {AdModule::RewardedVideo, {}}};

private:
    struct StartedService {
        std::shared_ptr<IAdvertisingService> service;
        std::string className;
    };
    std::vector<std::string>& LockList(AdModule module);

    AdResultSignal onAdRespond_;
    AdResultSignal onAdShow_;
    AdResultSignal onAdHide_;
    AdClickSignal onAdClick_;
    mutable std::mutex servicesLock_;
    std::map<std::type_index, StartedService> availableAdvertisingServices_;
};

} // namespace Modules::Advertising
