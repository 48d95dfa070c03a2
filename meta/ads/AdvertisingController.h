// One controller per kind of ad (banner, interstitial, rewarded video, cross-promotion
// interstitial). A controller knows the module implementors of its kind, one per ad
// service that started with Success, scans them in that order for one with an ad ready,
// asks it to show, tracks whether its kind is showing, keeps the requester's callback
// until the outcome is known, and turns every service event into an analytics report,
// a log line and a signal to the ad manager.
//
// Every request hears exactly one answer: the requester's callback is forgotten once it
// has been answered, so a second hide (or a hide after a failed show) answers nobody and,
// for a full-screen kind, is only logged. Main thread; a start report from another
// thread is handed to the main thread.
#pragma once

#include "engine/core/Signal.h"
#include "meta/ads/AdAnalyticsTracker.h"
#include "meta/ads/AdvertisingService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Advertising {

// One usable service of a controller: the service, its first implementor of the
// controller's kind, and the ad id of its last successful answer (nothing reads it).
template <class T>
struct AdvertisingServiceInfo {
    std::shared_ptr<IAdvertisingService> advertisingService;
    std::shared_ptr<T> controlledElement;
    std::string unitId;
};

template <class T>
class AdvertisingController {
public:
    using Info = AdvertisingServiceInfo<T>;
    using AdCallback = std::function<void(AdActionResultType)>;
    // (module, delay, result, errorDescription, adIdentifier)
    using RespondSignal = Engine::Signal<AdModule, int, AdActionResultType, const std::string&, const std::string&>;
    // (module, result, delay, errorDescription, adIdentifier, placement)
    using ShowSignal =
        Engine::Signal<AdModule, AdActionResultType, int, const std::string&, const std::string&, const std::string&>;
    // (module, result, errorDescription, adIdentifier)
    using HideSignal = Engine::Signal<AdModule, AdActionResultType, const std::string&, const std::string&>;
    // (module, adIdentifier, placement)
    using ClickSignal = Engine::Signal<AdModule, const std::string&, const std::string&>;

    static constexpr const char* EmptyPlacement = "EMPTY_PLACEMENT";

    AdvertisingController() = default;
    // Lets go of every service event it subscribed to.
    virtual ~AdvertisingController();
    AdvertisingController(const AdvertisingController&) = delete;
    AdvertisingController& operator=(const AdvertisingController&) = delete;

    // For each service with an implementor of this kind: subscribes to its start report
    // and to the seven events of its first such implementor. The tracker outlives the
    // controller. Called once.
    void Initialize(const std::vector<std::shared_ptr<IAdvertisingService>>& services, AdAnalyticsTracker* tracker);

    bool IsShowing() const { return isShowing; }
    const std::string& AdvertisingPlacement() const { return advertisingPlacement; }
    void SetAdvertisingPlacement(std::string placement) { advertisingPlacement = std::move(placement); }
    // The usable services, in the order they reported a successful start.
    const std::vector<Info>& AdvertisingServiceInfos() const { return advertisingServiceInfos; }

    RespondSignal& OnAdRespond() { return onAdRespond_; }
    ShowSignal& OnAdShow() { return onAdShow_; }
    HideSignal& OnAdHide() { return onAdHide_; }
    ClickSignal& OnAdClick() { return onAdClick_; }

    // Ends a show whose service never reported its hide: as a hide with `result` (the
    // manager reacts, the requester hears it), logged with `why`. Nothing while not showing.
    void EndShowWithoutHide(AdActionResultType result, const std::string& why);

protected:
    virtual void SubscribeOnServiceEvents(const std::shared_ptr<T>& implementor);
    virtual void AdvertisingService_OnAdShow(IAdvertisingService* service, AdModule module, AdActionResultType result,
                                             int delay, const std::string& errorDescription,
                                             const std::string& adIdentifier);

    // The show request's placement and callback, kept until it is answered.
    void RecordRequest(const std::string& placement, AdCallback callback);
    // Calls the requester's callback once with `result` and forgets it.
    void AnswerRequester(AdActionResultType result);
    // A full-screen kind takes a hide only while it shows; a banner's hide always passes on.
    virtual bool IsFullScreen() const { return true; }
    // The show event's common part: analytics, the Error handling, the log, the signal.
    void OnShowCommon(IAdvertisingService* service, AdModule module, AdActionResultType result, int delay,
                      const std::string& errorDescription, const std::string& adIdentifier);

    std::vector<Info> advertisingServiceInfos;
    AdAnalyticsTracker* analyticsTracker = nullptr;
    std::string advertisingPlacement = EmptyPlacement;
    AdCallback advertisingHideCallback;
    bool isShowing = false;

private:
    struct Subscription {
        std::shared_ptr<IAdvertisingService> service;
        std::shared_ptr<T> implementor;
        Engine::SignalToken startToken = 0;
        std::vector<std::uint64_t> eventTokens;
    };

    void Service_OnServiceInitialized(General::IInitializable* reporter, General::InitializationStatus status);
    void AddStartedService(General::IInitializable* reporter);
    void OnImpressionData(IAdvertisingService* service, AdModule module, const std::string& json,
                          const std::string& adIdentifier, float revenue);
    void OnRequested(IAdvertisingService* service, AdModule module, const std::string& adIdentifier);
    void OnRespond(IAdvertisingService* service, AdModule module, int delay, AdActionResultType result,
                   const std::string& errorDescription, const std::string& adIdentifier);
    void OnExpire(IAdvertisingService* service, AdModule module, int delay, const std::string& adIdentifier);
    void OnHide(IAdvertisingService* service, AdModule module, AdActionResultType result,
                const std::string& errorDescription, const std::string& adIdentifier);
    void OnClick(IAdvertisingService* service, AdModule module, const std::string& adIdentifier);
    Subscription* FindSubscription(const General::IInitializable* reporter);

    RespondSignal onAdRespond_;
    ShowSignal onAdShow_;
    HideSignal onAdHide_;
    ClickSignal onAdClick_;
    std::vector<Subscription> subscriptions_;
    // Tells start reports handed to the main thread whether the controller still exists.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class InterstitialController final : public AdvertisingController<InterstitialModuleImplementor> {
public:
    // The first service with an interstitial ready; else false, and `chosen` is the last
    // one asked (none without services).
    bool IsInterstitialAvailable(const Info** chosen = nullptr) const;
    // Asks the first ready service to show; the callback hears the outcome later. A
    // request that cannot go on answers NotAvailable at once, with an availability
    // report ("AdIsShowing", "NoAdServiceAvailable" or "NoAdAvailable") when a service
    // was looked at.
    void ShowInterstitial(const std::string& placement, AdCallback callback);
    // Not supported: clears the showing flag, answers Error and throws NotImplementedException.
    void HideInterstitial(AdCallback callback);
    // The availability check of `info`'s service; nothing without an info.
    void SendAdAvailabilityCheck(const std::string& placement, bool isAdAvailable, const Info* info,
                                 const std::string& errorDescription);
};

class RewardedVideoController final : public AdvertisingController<RewardedVideoModuleImplementor> {
public:
    bool IsRewardedVideoAvailable(const Info** chosen = nullptr) const;
    void ShowVideo(const std::string& placement, AdCallback callback);
    void HideRewardedVideo(AdCallback callback);
    void SendAdAvailabilityCheck(const std::string& placement, bool isAdAvailable, const Info* info,
                                 const std::string& errorDescription);
};

class BannerController final : public AdvertisingController<BannerModuleImplementor> {
public:
    // The first service with a banner ready, each one asked sending its (dropped) report.
    bool IsBannerAvailable(const std::string& placement, const Info** chosen = nullptr);
    // A non-empty placement becomes the controller's placement first.
    void ShowBanner(const std::string& placement, AdCallback callback);
    // Success at once when the banner already shows; else asks the first ready service
    // (the show event answers) or answers NotAvailable.
    void ShowBanner(AdCallback callback);
    // Success; Error with the log "No active banner showing" when marked showing without
    // an active service.
    void HideBanner(AdCallback callback);
    const Info* ActiveBannerServiceInfo() const { return activeBannerServiceInfo_ ? &*activeBannerServiceInfo_ : nullptr; }

protected:
    void AdvertisingService_OnAdShow(IAdvertisingService* service, AdModule module, AdActionResultType result, int delay,
                                     const std::string& errorDescription, const std::string& adIdentifier) override;
    bool IsFullScreen() const override { return false; }

private:
    std::optional<Info> activeBannerServiceInfo_;
};

// Also the owner of the daily cross-promotion counter in the preferences.
class CrossPromoController final : public AdvertisingController<CrossPromoModuleImplementor> {
public:
    // The daily update first; then the first implementor with an interstitial ready.
    bool IsInterstitialAvailable(const std::string& placement, const Info** chosen = nullptr);
    // NotAvailable (no analytics) unless a ready implementor is asked to show.
    void ShowInterstitial(const std::string& placement, AdCallback callback);
    void SetSubscriptionPopupActive(bool isActive);

    static int CountInterstitialShownPerDay();
    static int FirstInterstitialShownDataInSeconds();
    static void UpdateInterstitialDailyData();

protected:
    void AdvertisingService_OnAdShow(IAdvertisingService* service, AdModule module, AdActionResultType result, int delay,
                                     const std::string& errorDescription, const std::string& adIdentifier) override;
};

} // namespace Modules::Advertising
