// A scriptable ad service for tests of the ad manager: one module implementor of each
// kind asked for, each with a readiness flag the test sets, that records what it was
// asked ("ShowVideo(Default)", "HideBanner") and raises the answer, show, hide and click
// events only when the test says (Respond, Shown, Hidden, Click). Its start report comes
// inside Initialize with `startStatus`, or never when that is empty (then ReportStart).
//
//   auto service = std::make_shared<TestSupport::FakeAdvertisingService>("sim");
//   service->Video()->ready = true;
//   manager->TryShowAdByModule(AdModule::RewardedVideo, "Default", callback);
//   service->Shown(AdModule::RewardedVideo);                   // the show began
//   service->Hidden(AdModule::RewardedVideo, AdActionResultType::Skip);
//
// A second class (SecondFakeAdvertisingService) lets a test run two services side by
// side: the manager keeps one started service per class.
#pragma once

#include "engine/types/Object.h"
#include "meta/ads/AdvertisingService.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

using Modules::Advertising::AdActionResultType;
using Modules::Advertising::AdModule;
using Modules::General::InitializationStatus;

class FakeAdvertisingService;

namespace FakeAds {

// What every fake implementor records its calls into.
struct CallLog {
    std::vector<std::string> calls;
};

struct Banner final : Modules::Advertising::BannerModuleImplementor {
    Banner(Modules::Advertising::IAdvertisingService* service, CallLog* log) : BannerModuleImplementor(service), log(log) {}
    bool ready = false;
    CallLog* log;
    bool IsBannerAvailable() const override { return ready; }
    void SetIsBannerAvailable(bool value) override { ready = value; }
    void ShowBanner(const std::string& placementName) override { log->calls.push_back("ShowBanner(" + placementName + ")"); }
    void HideBanner() override { log->calls.push_back("HideBanner"); }
};

struct Interstitial final : Modules::Advertising::InterstitialModuleImplementor {
    Interstitial(Modules::Advertising::IAdvertisingService* service, CallLog* log)
        : InterstitialModuleImplementor(service), log(log)
    {
    }
    bool ready = false;
    CallLog* log;
    bool IsInterstitialAvailable() const override { return ready; }
    void SetIsInterstitialAvailable(bool value) override { ready = value; }
    void ShowInterstitial(const std::string& placementName) override
    {
        log->calls.push_back("ShowInterstitial(" + placementName + ")");
    }
};

struct Video final : Modules::Advertising::RewardedVideoModuleImplementor {
    Video(Modules::Advertising::IAdvertisingService* service, CallLog* log) : RewardedVideoModuleImplementor(service), log(log) {}
    bool ready = false;
    CallLog* log;
    bool IsVideoAvailable() const override { return ready; }
    void SetIsVideoAvailable(bool value) override { ready = value; }
    void ShowVideo(const std::string& placementName) override { log->calls.push_back("ShowVideo(" + placementName + ")"); }
};

struct CrossPromo final : Modules::Advertising::CrossPromoModuleImplementor {
    CrossPromo(Modules::Advertising::IAdvertisingService* service, CallLog* log)
        : CrossPromoModuleImplementor(service), log(log)
    {
    }
    bool ready = false;
    bool subscriptionPopup = false;
    CallLog* log;
    bool IsInterstitialAvailable() const override { return ready; }
    void SetIsInterstitialAvailable(bool value) override { ready = value; }
    bool IsSubscriptionPopupActive() const override { return subscriptionPopup; }
    void SetIsSubscriptionPopupActive(bool value) override { subscriptionPopup = value; }
    void ShowInterstitial() override { log->calls.push_back("CrossPromo.ShowInterstitial"); }
};

} // namespace FakeAds

// The kinds a fake service serves.
struct FakeAdKinds {
    bool banner = true;
    bool interstitial = true;
    bool video = true;
    bool crossPromo = false;
};

class FakeAdvertisingService : public Engine::Object, public Modules::Advertising::IAdvertisingService {
public:
    using Kinds = FakeAdKinds;

    explicit FakeAdvertisingService(std::string name = "sim", Kinds kinds = Kinds()) : name_(std::move(name))
    {
        if (kinds.banner) Add(banner_ = std::make_shared<FakeAds::Banner>(this, &log_));
        if (kinds.interstitial) Add(interstitial_ = std::make_shared<FakeAds::Interstitial>(this, &log_));
        if (kinds.video) Add(video_ = std::make_shared<FakeAds::Video>(this, &log_));
        if (kinds.crossPromo) Add(crossPromo_ = std::make_shared<FakeAds::CrossPromo>(this, &log_));
    }

    // The start's report inside Initialize; none: the test reports with ReportStart.
    std::optional<InitializationStatus> startStatus = InitializationStatus::Success;
    bool supported = true;
    int initializeCalls = 0;

    Engine::Signal<IInitializable*, InitializationStatus>& OnServiceInitialized() override { return initialized_; }
    bool IsAsyncInitializationEnabled() const override { return false; }
    void PreInitialize() override {}
    void SetUserConsent(bool) override {}
    void Initialize() override
    {
        ++initializeCalls;
        if (startStatus) ReportStart(*startStatus);
    }
    void ReportStart(InitializationStatus status) { initialized_.Emit(this, status); }

    bool IsSupportedByCurrentPlatform() const override { return supported; }
    std::string ServiceName() const override { return name_; }
    const std::vector<std::shared_ptr<Modules::Advertising::IEventAds>>& SupportedAdsModules() const override
    {
        return modules_;
    }
    // The list as the service reports it from now on (a test takes kinds away).
    std::vector<std::shared_ptr<Modules::Advertising::IEventAds>>& Modules() { return modules_; }

    FakeAds::Banner* BannerModule() const { return banner_.get(); }
    FakeAds::Interstitial* InterstitialModule() const { return interstitial_.get(); }
    FakeAds::Video* Video() const { return video_.get(); }
    FakeAds::CrossPromo* CrossPromoModule() const { return crossPromo_.get(); }

    // The implementor of a kind (Interstitial: the regular one).
    Modules::Advertising::EventAdsImplementor* Module(AdModule module) const
    {
        switch (module) {
        case AdModule::Banner: return banner_.get();
        case AdModule::Interstitial: return interstitial_.get();
        case AdModule::RewardedVideo: return video_.get();
        default: return nullptr;
        }
    }
    // The events, as the network would raise them.
    void Respond(AdModule module, AdActionResultType result = AdActionResultType::Success, const std::string& id = "unit")
    {
        Module(module)->Invoke_OnAdRespond(1, result, "", id);
    }
    void Shown(AdModule module, AdActionResultType result = AdActionResultType::Success, const std::string& error = "")
    {
        Module(module)->Invoke_OnAdShow(result, 2, error, "unit");
    }
    void Hidden(AdModule module, AdActionResultType result = AdActionResultType::Success)
    {
        Module(module)->Invoke_OnAdHide(result, "", "unit");
    }
    void Click(AdModule module) { Module(module)->Invoke_OnAdClick("unit"); }

    // What the manager asked of the implementors, in order; cleared by Calls().
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls = std::move(log_.calls);
        log_.calls.clear();
        return calls;
    }

private:
    void Add(std::shared_ptr<Modules::Advertising::IEventAds> module) { modules_.push_back(std::move(module)); }

    std::string name_;
    FakeAds::CallLog log_;
    std::vector<std::shared_ptr<Modules::Advertising::IEventAds>> modules_;
    std::shared_ptr<FakeAds::Banner> banner_;
    std::shared_ptr<FakeAds::Interstitial> interstitial_;
    std::shared_ptr<FakeAds::Video> video_;
    std::shared_ptr<FakeAds::CrossPromo> crossPromo_;
    Engine::Signal<IInitializable*, InitializationStatus> initialized_;
};

class SecondFakeAdvertisingService final : public FakeAdvertisingService {
public:
    using FakeAdvertisingService::FakeAdvertisingService;
};

} // namespace TestSupport
