// The contract between the ad manager and an ad service (the adapter of one ad network):
// the service names itself, says whether it runs on this platform and lists one module
// implementor per kind of ad it serves. A module implementor is an event source
// (IEventAds) plus the operations of its kind. The manager's controllers talk only to
// module implementors and the service's name.
//
// Events other than OnServiceInitialized must be raised on the main thread; subscribing
// and unsubscribing are safe from any thread.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/input/KeyCode.h"
#include "engine/types/Object.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/Initialization.h"
#include "meta/ads/AdEvent.h"

#include <memory>
#include <string>
#include <vector>

namespace Modules::Advertising {

using General::AdActionResultType;
using General::AdModule;

// "Error", "Success", ...; a number outside the list as its decimal text.
std::string ToString(AdActionResultType result);
// "None", "RewardedVideo", "Interstitial", "Banner"; other values as decimal text.
std::string ToString(AdModule module);

class IAdvertisingService;
class IEventAds;

// The service that raised the event (it owns the implementor, so it outlives it) and
// the kind of the implementor that raised it.
using ImpressionDataEvent = AdEvent<IAdvertisingService*, AdModule, const std::string& /*impressionJsonData*/,
                                    const std::string& /*adIdentifier*/, float /*revenue*/>;
using AdRequestedEvent = AdEvent<IAdvertisingService*, AdModule, const std::string& /*adIdentifier*/>;
// The answer carries the delay before the result, the show the result before the delay.
using AdRespondEvent = AdEvent<IAdvertisingService*, AdModule, int /*delay*/, AdActionResultType,
                               const std::string& /*errorDescription*/, const std::string& /*adIdentifier*/>;
using AdShowEvent = AdEvent<IAdvertisingService*, AdModule, AdActionResultType, int /*delay*/,
                            const std::string& /*errorDescription*/, const std::string& /*adIdentifier*/>;
using AdHideEvent = AdEvent<IAdvertisingService*, AdModule, AdActionResultType, const std::string& /*errorDescription*/,
                            const std::string& /*adIdentifier*/>;
using AdClickEvent = AdEvent<IAdvertisingService*, AdModule, const std::string& /*adIdentifier*/>;
using AdExpireEvent = AdEvent<IAdvertisingService*, AdModule, int /*delay*/, const std::string& /*adIdentifier*/>;

// An ad service, started by the ad manager's services initializer like any provider
// wrapper: it reports its start once through OnServiceInitialized.
class IAdvertisingService : public General::IInitializable {
public:
    // The service name no show, answer or click analytics are sent for.
    static constexpr const char* CrossPromoServiceName = "crosspromo";

    // False: the manager leaves the service out entirely (no start, no module, no lookup).
    virtual bool IsSupportedByCurrentPlatform() const = 0;
    // The name in analytics event names and logs.
    virtual std::string ServiceName() const = 0;
    // One implementor per kind of ad; the controllers take the first of their kind.
    virtual const std::vector<std::shared_ptr<IEventAds>>& SupportedAdsModules() const = 0;
};

// The event surface of one module implementor.
class IEventAds {
public:
    virtual ~IEventAds() = default;

    // The network reported the revenue of one impression.
    virtual ImpressionDataEvent& OnImpressionDataReceive() = 0;
    // The service asked its network for an ad.
    virtual AdRequestedEvent& OnAdRequested() = 0;
    // A load finished; Success means an ad is ready.
    virtual AdRespondEvent& OnAdRespond() = 0;
    // A show began (Success) or failed to begin (Error).
    virtual AdShowEvent& OnAdShow() = 0;
    // A full-screen ad closed; the result is what the requester receives.
    virtual AdHideEvent& OnAdHide() = 0;
    virtual AdClickEvent& OnAdClick() = 0;
    // A loaded ad expired before it was shown.
    virtual AdExpireEvent& OnAdExpire() = 0;

    virtual void Invoke_OnImpressionDataReceive(const std::string& impressionJsonData, const std::string& adIdentifier,
                                                float revenue) = 0;
    virtual void Invoke_OnAdRequested(const std::string& adIdentifier) = 0;
    virtual void Invoke_OnAdRespond(int delay, AdActionResultType responseResultType, const std::string& errorDescription,
                                    const std::string& adIdentifier) = 0;
    virtual void Invoke_OnAdShow(AdActionResultType responseResultType, int delay, const std::string& errorDescription,
                                 const std::string& adIdentifier) = 0;
    virtual void Invoke_OnAdHide(AdActionResultType responseResultType, const std::string& errorDescription,
                                 const std::string& adIdentifier) = 0;
    virtual void Invoke_OnAdClick(const std::string& adIdentifier) = 0;
    virtual void Invoke_OnAdExpire(int delay, const std::string& adIdentifier) = 0;
};

class IBanner : public virtual IEventAds {
public:
    virtual bool IsBannerAvailable() const = 0;
    virtual void ShowBanner(const std::string& placementName) = 0;
    virtual void HideBanner() = 0;
};

class IInterstitial : public virtual IEventAds {
public:
    virtual bool IsInterstitialAvailable() const = 0;
    virtual void ShowInterstitial(const std::string& placementName) = 0;
};

class IRewardedVideo : public virtual IEventAds {
public:
    virtual bool IsVideoAvailable() const = 0;
    virtual void ShowVideo(const std::string& placementName) = 0;
};

class ICrossPromo : public virtual IEventAds {
public:
    virtual bool IsInterstitialAvailable() const = 0;
    virtual bool IsSubscriptionPopupActive() const = 0;
    virtual void SetIsSubscriptionPopupActive(bool value) = 0;
    virtual void ShowInterstitial() = 0;
};

// A start hook that a module implementor's own service calls once the service has
// started; the ad manager never calls it.
class IAdsInitializer {
public:
    virtual ~IAdsInitializer() = default;
    virtual void Initialize() = 0;
};

// The base of every module implementor: raises each event to its subscribers, if any,
// with the owning service and the implementor's own kind.
class EventAdsImplementor : public Engine::Object, public virtual IEventAds {
public:
    // The owning service; it holds the implementor and so outlives it.
    explicit EventAdsImplementor(IAdvertisingService* advertisingService) : advertisingService(advertisingService) {}

    ImpressionDataEvent& OnImpressionDataReceive() override { return onImpressionDataReceive_; }
    AdRequestedEvent& OnAdRequested() override { return onAdRequested_; }
    AdRespondEvent& OnAdRespond() override { return onAdRespond_; }
    AdShowEvent& OnAdShow() override { return onAdShow_; }
    AdHideEvent& OnAdHide() override { return onAdHide_; }
    AdClickEvent& OnAdClick() override { return onAdClick_; }
    AdExpireEvent& OnAdExpire() override { return onAdExpire_; }

    void Invoke_OnImpressionDataReceive(const std::string& impressionJsonData, const std::string& adIdentifier,
                                        float revenue) override;
    void Invoke_OnAdRequested(const std::string& adIdentifier) override;
    // A service may override these three to add its own work around the raise.
    void Invoke_OnAdRespond(int delay, AdActionResultType responseResultType, const std::string& errorDescription,
                            const std::string& adIdentifier) override;
    void Invoke_OnAdShow(AdActionResultType responseResultType, int delay, const std::string& errorDescription,
                         const std::string& adIdentifier) override;
    void Invoke_OnAdHide(AdActionResultType responseResultType, const std::string& errorDescription,
                         const std::string& adIdentifier) override;
    void Invoke_OnAdClick(const std::string& adIdentifier) override;
    void Invoke_OnAdExpire(int delay, const std::string& adIdentifier) override;

    virtual AdModule GetAdModule() const = 0;
    IAdvertisingService* AdvertisingService() const { return advertisingService; }

protected:
    IAdvertisingService* const advertisingService;

private:
    ImpressionDataEvent onImpressionDataReceive_;
    AdRequestedEvent onAdRequested_;
    AdRespondEvent onAdRespond_;
    AdShowEvent onAdShow_;
    AdHideEvent onAdHide_;
    AdClickEvent onAdClick_;
    AdExpireEvent onAdExpire_;
};

class BannerModuleImplementor : public EventAdsImplementor, public IBanner {
public:
    using EventAdsImplementor::EventAdsImplementor;
    AdModule GetAdModule() const override { return AdModule::Banner; }
    virtual void SetIsBannerAvailable(bool value) = 0;
};

class InterstitialModuleImplementor : public EventAdsImplementor, public IInterstitial {
public:
    using EventAdsImplementor::EventAdsImplementor;
    AdModule GetAdModule() const override { return AdModule::Interstitial; }
    virtual void SetIsInterstitialAvailable(bool value) = 0;
};

class RewardedVideoModuleImplementor : public EventAdsImplementor, public IRewardedVideo {
public:
    using EventAdsImplementor::EventAdsImplementor;
    AdModule GetAdModule() const override { return AdModule::RewardedVideo; }
    virtual void SetIsVideoAvailable(bool value) = 0;
};

// A cross-promotion interstitial is of kind Interstitial.
class CrossPromoModuleImplementor : public EventAdsImplementor, public ICrossPromo {
public:
    using EventAdsImplementor::EventAdsImplementor;
    AdModule GetAdModule() const override { return AdModule::Interstitial; }
    virtual void SetIsInterstitialAvailable(bool value) = 0;
};

// A key that closes the showing ad with the given result.
struct AdCloseStatusHotKey {
    Engine::KeyCode hotkey = Engine::KeyCode::Escape;
    AdActionResultType closeResultType = AdActionResultType::Success;
    BRIM_FIELDS(hotkey, closeResultType)
};

// Editor-set settings of one simulated or real ad module of a service.
class AdModuleSettings : public Engine::Object {
public:
    // Seconds before the module answers its first load.
    int firstLoadDelay = 1;
    // Seconds before the module answers a reload after a show.
    int reloadDelay = 2;
    // One key by default, a default hot key: Escape closes with Success. (Sized rather than
    // listed: g++ 12 warns falsely on a braced list here at -O2.)
    std::vector<AdCloseStatusHotKey> hotKeys = std::vector<AdCloseStatusHotKey>(1);
    BRIM_FIELDS(firstLoadDelay, reloadDelay, hotKeys)

    // The kind of module these settings are for.
    virtual AdModule ModuleType() const = 0;

protected:
    AdModuleSettings() = default;
};

// The inspector's mark of a settings field that holds one module's settings; no effect
// at run time.
struct ModuleAttribute {
    explicit ModuleAttribute(AdModule adModuleType) : AdModuleType(adModuleType) {}
    AdModule AdModuleType;
};

} // namespace Modules::Advertising
