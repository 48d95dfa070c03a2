// The ad manager behind IAdvertisingManager: an initialization-queue service (order 4,
// registered as IAdvertisingManager) that reads AdvertisingManagerSettings, wires the
// rules, placements and controllers, and starts the supported ad services.
//
// A request's decision order: the interstitial asks the cross-promotion placement first,
// then the delay since the last full-screen close; then (interstitial and rewarded video)
// the network, then the placement's rules; a refusal sends an availability report through
// the controller's service, when it has one. A banner request ends after the banner pass:
// NoInternet when offline, else Success when the banner shows or showed already,
// NotAvailable when the rules refuse.
//
// By itself the manager keeps the banner up while it is wanted and allowed, hides it
// while a full-screen ad shows, blocks all sound while one shows (reason
// "Modules.Advertising.AdvertisingManager"), asks for a "Background" interstitial on the
// frame after a return from the background, and for an "Inactivity" one when armed. A
// full-screen show whose hide never comes ends after FullScreenAdTimeoutSeconds of real
// time as a hide with Error; a late hide is only logged. Main thread.
#pragma once

#include "engine/core/DateTime.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"
#include "meta/ads/AdvertisingManagerSettings.h"
#include "meta/ads/BaseAdvertisingManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Advertising {

class AdvertisingManager final : public BaseAdvertisingManager,
                                 public General::IAdvertisingManager,
                                 public General::IInitializableService {
public:
    // The sound block's reason: the manager's qualified class name.
    static constexpr const char* SoundBlockReason = "Modules.Advertising.AdvertisingManager";

    using AdCallback = BaseAdvertisingManager::AdCallback;
    using AdResultSignal = BaseAdvertisingManager::AdResultSignal;
    using AdClickSignal = BaseAdvertisingManager::AdClickSignal;

    AdvertisingManager();
    ~AdvertisingManager() override;

    // The registered manager, kept once found; none while none is registered.
    static std::shared_ptr<General::IAdvertisingManager> Instance();

    // The queue's start: Failed without settings; else the services' aggregate (None or
    // Success completes, Failed fails).
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;
    // Wires everything and starts the supported services; with none the start completes
    // inside this call. Throws for a rewarded-video placement named twice in the A/B data,
    // a custom placement over a missing one and a rule name the library lacks.
    void Initialize(const AdvertisingManagerSettings::AdServiceList& adServices,
                    std::shared_ptr<IAdvertisingNecessaryInfo> advertisingInfo,
                    const AdvertisingManagerSettings::AbTestDataList& abTestData,
                    const std::optional<AdvertisingManagerSettings::ParameterList>& adAvailabilityParameters,
                    const std::optional<AdvertisingManagerSettings::PlacementList>& advertisingPlacements);
    // Real seconds a full-screen show may go without its hide (set before Initialize).
    void SetFullScreenAdTimeoutSeconds(double seconds) { fullScreenAdTimeoutSeconds_ = seconds; }

    Engine::Signal<General::InitializationStatus>& OnInitialized() override { return ServicesInitializer::OnInitialized(); }
    AdResultSignal& OnAdRespond() override { return BaseAdvertisingManager::OnAdRespond(); }
    AdResultSignal& OnAdShow() override { return BaseAdvertisingManager::OnAdShow(); }
    AdResultSignal& OnAdHide() override { return BaseAdvertisingManager::OnAdHide(); }
    AdClickSignal& OnAdClick() override { return BaseAdvertisingManager::OnAdClick(); }

    void TryShowAdByModule(AdModule module, const std::string& adShowingPlacement, AdCallback callback = {}) override;
    void TryHideAdByModule(AdModule module, AdCallback callback = {}) override
    {
        BaseAdvertisingManager::TryHideAdByModule(module, std::move(callback));
    }
    bool IsAdModuleByPlacementAvailable(AdModule module, const std::string& placementName) override
    {
        return BaseAdvertisingManager::IsAdModuleByPlacementAvailable(module, placementName);
    }
    General::RewardedVideoPlacementSettings GetPlacementSettings(const std::string& placement) override;
    void LockAd(AdModule adModule, const std::string& reason) override { BaseAdvertisingManager::LockAd(adModule, reason); }
    void UnlockAd(AdModule adModule, const std::string& reason) override
    {
        BaseAdvertisingManager::UnlockAd(adModule, reason);
    }
    bool IsSubscriptionShowing() const override { return isSubscriptionShowing_; }
    void SetIsSubscriptionShowing(bool value) override;
    bool IsFullScreenAdShowing() const override { return BaseAdvertisingManager::IsFullScreenAdShowing(); }
    void CreateInactivityTimer(std::function<bool()> checkCondition) override;

    // The inactivity timer's count, 0 without a timer.
    float InactivityTime() const override;
    // At least delayBetweenInterstitials seconds since the last full-screen close.
    bool IsInterstitialDelayEnded() const;
    // The placement "DefaultCrossPromo" exists and passes.
    bool IsCrossPromoAvailable();

    Engine::DateTime LastInterstitialShowDateTime() const override { return lastInterstitialShowDateTime_; }
    int InterstitialTimesShown() const override { return interstitialTimesShown_; }
    IAdvertisingNecessaryInfo* AdvertisingNecessaryInfo() const override { return advertisingNecessaryInfo_.get(); }
    General::IInGameAdvertisingAbTestData* InGameAdvertisingAbTestData() const override
    {
        return inGameAdvertisingAbTestData_.get();
    }
    General::ICrossPromoAdvertisingAbTestData* CrossPromoAdvertisingAbTestData() const override
    {
        return crossPromoAdvertisingAbTestData_.get();
    }

protected:
    void FillPreDefinedAvailabilityParameters() override;
    void FillPreDefinedPlacements() override;
    void Controller_OnAdHide(AdModule module, AdActionResultType result, const std::string& errorDescription,
                             const std::string& adIdentifier) override;
    void Controller_OnAdRespond(AdModule module, int delay, AdActionResultType result,
                                const std::string& errorDescription, const std::string& adIdentifier) override;
    void Controller_OnAdShow(AdModule module, AdActionResultType result, int delay, const std::string& errorDescription,
                             const std::string& adIdentifier, const std::string& placement) override;

private:
    bool IsNetworkReachable() const;
    // The availability report of a refused full-screen request, through the service the
    // controller's scan picks.
    void SendRefusal(AdModule module, const std::string& placement, const std::string& error);
    // Starts the watchdog of the show that just began.
    void WatchShow(AdModule module);
    void OnShowTimedOut(AdModule module, int generation);
    void OnApplicationEnteredBackground(bool isBackground);
    void OnInactivityTick();
    void SetSoundBlocked(bool isBlocked);
    std::pair<OnComplete, OnError> TakeCallbacks();

    Engine::DateTime lastInterstitialShowDateTime_ = Engine::DateTime::MinValue();
    std::shared_ptr<IAdvertisingNecessaryInfo> advertisingNecessaryInfo_;
    std::shared_ptr<General::IInGameAdvertisingAbTestData> inGameAdvertisingAbTestData_;
    std::optional<AdsRewardedVideoPlacementsController> adsRewardedVideoPlacementsController_;
    std::shared_ptr<General::ICrossPromoAdvertisingAbTestData> crossPromoAdvertisingAbTestData_;
    int interstitialTimesShown_ = 0;
    bool isSubscriptionShowing_ = false;
    double fullScreenAdTimeoutSeconds_ = AdvertisingManagerSettings::DefaultFullScreenAdTimeoutSeconds;
    // Numbers the full-screen shows, so a watchdog knows whether its show still runs.
    int showGeneration_ = 0;
    OnComplete onComplete_;
    OnError onError_;
    Engine::SignalToken startToken_ = 0;
    Engine::SignalToken backgroundToken_ = 0;
    Engine::SignalToken purchasesToken_ = 0;
    Engine::SignalToken deletedToken_ = 0;
    Engine::SignalToken levelToken_ = 0;
    Engine::SignalToken inactivityToken_ = 0;
    bool initialized_ = false;
    // Tells callbacks that may outlive the manager (other threads, the scheduler) whether it is there.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace Modules::Advertising
