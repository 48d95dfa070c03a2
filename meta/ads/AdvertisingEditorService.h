// The in-house ad simulator: an ad service whose modules report an ad loaded after a set
// delay of game time, show placeholders on the simulator's canvas and report the canvas's
// closes, through the same events a network adapter raises.
//
// It reports itself unsupported, so the ad manager drops it at its start and no canvas is
// ever made; a desktop or headless host that wants simulated ads switches that with
// SetSupportedByCurrentPlatform (the developer switch --ads-simulator).
#pragma once

#include "meta/ads/AdvertisingEditorCanvas.h"
#include "meta/ads/AdvertisingEditorSettings.h"
#include "meta/ads/AdvertisingService.h"

#include <memory>
#include <string>
#include <vector>

namespace Modules::Advertising {

class EditorAdvertisingServiceImplementor;

// What the three simulated modules share: the availability flag that a Success answer
// sets and a Success show clears, the simulated loads on game time, and the canvas's closes
// of their own kind.
template <class Base>
class AdvertisingEditorModule : public Base, public IAdsInitializer {
public:
    AdvertisingEditorModule(EditorAdvertisingServiceImplementor* service, std::shared_ptr<AdvertisingEditorSettings> settings);
    ~AdvertisingEditorModule() override;
    AdvertisingEditorModule(const AdvertisingEditorModule&) = delete;
    AdvertisingEditorModule& operator=(const AdvertisingEditorModule&) = delete;

    // The first simulated load, firstLoadDelay seconds of game time from now.
    void Initialize() override;

    void Invoke_OnAdRespond(int delay, AdActionResultType responseResultType, const std::string& errorDescription,
                            const std::string& adIdentifier) override;
    void Invoke_OnAdShow(AdActionResultType responseResultType, int delay, const std::string& errorDescription,
                         const std::string& adIdentifier) override;

    const std::shared_ptr<AdvertisingEditorSettings>& Settings() const { return settings; }
    EditorAdvertisingServiceImplementor* Service() const { return service; }

protected:
    virtual const AdModuleSettings& ModuleSettings() const = 0;
    // A simulated load `delay` seconds of game time from now.
    void ScheduleLoad(int delay);
    // The live canvas, made when needed; null (logged, and the show answered Error next
    // frame) without a usable canvas template.
    AdvertisingEditorCanvas* CanvasForShow();
    AdvertisingEditorCanvas::ShowCallback ShowAnswer();

    EditorAdvertisingServiceImplementor* const service;
    const std::shared_ptr<AdvertisingEditorSettings> settings;
    bool isAvailable = false;

private:
    void Canvas_OnEditorAdHide(AdModule module, AdActionResultType result);

    Engine::SignalToken hideToken = 0;
};

class AdvertisingEditorBannerModuleImplementor final : public AdvertisingEditorModule<BannerModuleImplementor> {
public:
    using AdvertisingEditorModule::AdvertisingEditorModule;
    bool IsBannerAvailable() const override { return isAvailable; }
    void SetIsBannerAvailable(bool value) override { isAvailable = value; }
    void ShowBanner(const std::string& placementName) override;
    void HideBanner() override;

protected:
    const AdModuleSettings& ModuleSettings() const override { return settings->customBannerSettings; }
};

class AdvertisingEditorInterstitialModuleImplementor final
    : public AdvertisingEditorModule<InterstitialModuleImplementor> {
public:
    using AdvertisingEditorModule::AdvertisingEditorModule;
    bool IsInterstitialAvailable() const override { return isAvailable; }
    void SetIsInterstitialAvailable(bool value) override { isAvailable = value; }
    void ShowInterstitial(const std::string& placementName) override;

protected:
    const AdModuleSettings& ModuleSettings() const override { return settings->interstitialModuleSettings; }
};

class AdvertisingEditorRewardedVideoModuleImplementor final
    : public AdvertisingEditorModule<RewardedVideoModuleImplementor> {
public:
    using AdvertisingEditorModule::AdvertisingEditorModule;
    bool IsVideoAvailable() const override { return isAvailable; }
    void SetIsVideoAvailable(bool value) override { isAvailable = value; }
    void ShowVideo(const std::string& placementName) override;

protected:
    const AdModuleSettings& ModuleSettings() const override { return settings->rewardedVideoModuleSettings; }
};

class EditorAdvertisingServiceImplementor final : public Engine::Object, public IAdvertisingService {
public:
    static constexpr const char* Name = "editor";

    // One module per kind the settings' SupportedModules lists, in that order.
    explicit EditorAdvertisingServiceImplementor(std::shared_ptr<AdvertisingEditorSettings> settings);

    // False, as on a device, unless a developer switch of the host says otherwise.
    static bool SupportedByCurrentPlatform();
    static void SetSupportedByCurrentPlatform(bool value);

    bool IsSupportedByCurrentPlatform() const override { return SupportedByCurrentPlatform(); }
    std::string ServiceName() const override { return Name; }
    const std::vector<std::shared_ptr<IEventAds>>& SupportedAdsModules() const override { return supportedAdsModules; }
    Engine::Signal<IInitializable*, General::InitializationStatus>& OnServiceInitialized() override
    {
        return onServiceInitialized;
    }
    bool IsAsyncInitializationEnabled() const override { return true; }
    void PreInitialize() override {}
    void SetUserConsent(bool) override {}
    // Reports Success, then starts every module's first load in list order.
    void Initialize() override;

    const std::shared_ptr<AdvertisingEditorSettings>& AdvertisingEditorSettingsAsset() const { return advertisingEditorSettings; }

private:
    Engine::Signal<IInitializable*, General::InitializationStatus> onServiceInitialized;
    std::shared_ptr<AdvertisingEditorSettings> advertisingEditorSettings;
    std::vector<std::shared_ptr<IEventAds>> supportedAdsModules;
};

} // namespace Modules::Advertising
