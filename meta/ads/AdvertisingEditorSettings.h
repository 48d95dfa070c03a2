// The in-house ad simulator's settings asset: which simulated modules exist, how the
// placeholder banner is sized and placed, and how long the full-screen placeholders run.
// Loaded from the resources under its class name; the defaults below serve (with one
// warning) when the asset is missing.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "framework/common/ScriptableSingleton.h"
#include "meta/ads/AdvertisingService.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Modules::Advertising {

enum class BannerSizeType : int {
    BannerType_320x50 = 0,
    BannerType_300x250 = 1,
    BannerType_728x90 = 2,
    BannerType_160x600 = 3,
    BannerType_Custom = 4,
};

enum class BannerPosition : int { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5 };

// A reference device; the value is its density in dots per inch.
enum class DeviceDPI : int {
    None = 0,
    Iphone5 = 326,
    Iphone7Plus = 401,
    IphoneX = 463,
    IphoneXr = 324,
    IphoneXsMax = 456,
    SamsungS8 = 568,
    XiaomiRN5 = 403,
    Custom = 465,
};

// The inspector shows the field only while the preset is the given one; no run-time effect.
struct DeviceDpiAttribute {
    explicit DeviceDpiAttribute(DeviceDPI value) : Value(value) {}
    DeviceDPI Value;
};

// The simulated banner module, and the look of its placeholder. Sizes are in canvas units.
class CustomBannerSettings final : public AdModuleSettings {
public:
    BannerSizeType sizeType = BannerSizeType::BannerType_320x50;
    BannerPosition position = BannerPosition::Bottom;
    // Used for BannerType_Custom only.
    Engine::Vector2 customBannerSize{0.0f, 0.0f};
    bool useNotchArea = true;
    float notchAreaSize = 63.0f;
    // The home-indicator strip at the bottom.
    bool useHomeButtonArea = true;
    float homeButtonAreaSize = 44.0f;
    DeviceDPI currentDeviceDPI = DeviceDPI::IphoneX;
    // The density for the Custom and None presets; 0 stands for 463.
    std::int32_t customDeviceDPI = 0;
    BRIM_FIELDS_DERIVED(AdModuleSettings, sizeType, position, customBannerSize, useNotchArea, notchAreaSize,
                        useHomeButtonArea, homeButtonAreaSize, currentDeviceDPI, customDeviceDPI)

    static constexpr std::int32_t FallbackDeviceDPI = static_cast<std::int32_t>(DeviceDPI::IphoneX);

    BannerSizeType SizeType() const { return sizeType; }
    BannerPosition Position() const { return position; }
    const Engine::Vector2& CustomBannerSize() const { return customBannerSize; }
    AdModule ModuleType() const override { return AdModule::Banner; }
    // The preset's density; Custom and None take customDeviceDPI (463 when that is 0).
    std::int32_t CurrentDeviceDPI() const;
    float NotchAreaSize() const { return useNotchArea ? notchAreaSize : 0.0f; }
    float HomeButtonAreaSize() const { return useHomeButtonArea ? homeButtonAreaSize : 0.0f; }
};

class InterstitialSettings final : public AdModuleSettings {
public:
    BRIM_FIELDS_DERIVED(AdModuleSettings)
    AdModule ModuleType() const override { return AdModule::Interstitial; }
};

class RewardedVideoSettings final : public AdModuleSettings {
public:
    BRIM_FIELDS_DERIVED(AdModuleSettings)
    AdModule ModuleType() const override { return AdModule::RewardedVideo; }
};

// The full-screen placeholders' timings, shared by the interstitial and the rewarded video.
struct VideoSettings {
    // Seconds of the countdown; a close before its end is a skip.
    float fullScreenAdDuration = 15.0f;
    // Seconds before the interstitial's close button shows.
    float interstitialCloseButtonDelay = 5.0f;
    // The canvas timers run on real time instead of game time.
    bool shouldUseUnscaledDeltaTime = false;
    BRIM_FIELDS(fullScreenAdDuration, interstitialCloseButtonDelay, shouldUseUnscaledDeltaTime)

    float FullScreenAdDuration() const { return fullScreenAdDuration; }
    float InterstitialCloseButtonDelay() const { return interstitialCloseButtonDelay; }
    bool ShouldUseUnscaledDeltaTime() const { return shouldUseUnscaledDeltaTime; }
};

class AdvertisingEditorSettings final : public Corvel::ScriptableSingleton<AdvertisingEditorSettings> {
public:
    // Bits of AdModule; bits outside the three modules are ignored.
    AdModule supportedModules = AdModule::RewardedVideo | AdModule::Interstitial | AdModule::Banner;
    CustomBannerSettings customBannerSettings;
    VideoSettings videoSettings;
    InterstitialSettings interstitialModuleSettings;
    RewardedVideoSettings rewardedVideoModuleSettings;
    BRIM_FIELDS(supportedModules, customBannerSettings, videoSettings, interstitialModuleSettings,
                rewardedVideoModuleSettings)

    const CustomBannerSettings& EditorBannerSettings() const { return customBannerSettings; }
    const VideoSettings& EditorVideoSettings() const { return videoSettings; }
    const InterstitialSettings& EditorInterstitialModuleSettings() const { return interstitialModuleSettings; }
    const RewardedVideoSettings& EditorRewardedVideoModuleSettings() const { return rewardedVideoModuleSettings; }

    // The kinds of the module settings fields, in declaration order (banner, interstitial,
    // rewarded video), whose bit is set in the process-wide instance's supportedModules.
    std::vector<AdModule> SupportedModules();

private:
    // Field name -> the kind of that field of the process-wide instance, built on the
    // first call.
    std::vector<std::pair<std::string, AdModule>> modules;
};

} // namespace Modules::Advertising
