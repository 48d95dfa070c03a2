/*
 * Resolves the placeholder banner's density from its preset, lists the module kinds the simulator
 * is to build, and registers the settings types.
 */
#include "meta/ads/AdvertisingEditorSettings.h"

#include "engine/content/Serialization.h"

namespace Modules::Advertising {

std::int32_t CustomBannerSettings::CurrentDeviceDPI() const
{
    // A preset's numeric value is its density, so Iphone7Plus gives 401. Custom is kept out
    // although it is numbered 465: with customDeviceDPI at 0 it gives 463.
    if (currentDeviceDPI != DeviceDPI::Custom && currentDeviceDPI != DeviceDPI::None)
        return static_cast<std::int32_t>(currentDeviceDPI);
    return customDeviceDPI == 0 ? FallbackDeviceDPI : customDeviceDPI;
}

std::vector<AdModule> AdvertisingEditorSettings::SupportedModules()
{
    const std::shared_ptr<AdvertisingEditorSettings> instance = Instance();
    if (modules.empty()) {
        // The module settings fields in declaration order; only their kinds are kept, so the
        // cache never outlives what it describes.
        modules.emplace_back("customBannerSettings", instance->customBannerSettings.ModuleType());
        modules.emplace_back("interstitialModuleSettings", instance->interstitialModuleSettings.ModuleType());
        modules.emplace_back("rewardedVideoModuleSettings", instance->rewardedVideoModuleSettings.ModuleType());
    }
    std::vector<AdModule> supported;
    // The mask is read afresh on each call, unlike the cached kinds: Banner | RewardedVideo yields
    // those two, banner first.
    for (const auto& [name, module] : modules)
        if ((instance->supportedModules & module) != AdModule::None) supported.push_back(module);
    return supported;
}

BRIM_RECORD(CustomBannerSettings, "Modules.Advertising")
BRIM_RECORD(InterstitialSettings, "Modules.Advertising")
BRIM_RECORD(RewardedVideoSettings, "Modules.Advertising")
BRIM_ASSET(AdvertisingEditorSettings, "Modules.Advertising")

} // namespace Modules::Advertising
