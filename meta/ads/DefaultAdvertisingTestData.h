// The ad module's in-game A/B record with its defaults. Games derive their own; the
// A/B-test service fills the members by their names (the properties' names) from the
// remote configuration, and every availability rule reads the value current when it runs.
#pragma once

#include "engine/types/Object.h"
#include "framework/startup/ModuleContracts.h"

namespace Modules::Advertising {

// Plain storage behind the interface: getters return the field and setters overwrite it, with no
// range check and no notification. Code that needs to react to a change has to read the value
// again. A derived record can override an accessor, and the JSON code will then go through the
// override.
class DefaultAdvertisingTestData : public Engine::Object, public General::IInGameAdvertisingAbTestData {
public:
    // Returns a reference to the record's own map. A later set replaces the contents of that same
    // map, so iterators or element references taken before it must not be kept.
    const AvailabilityEventInfo& advertisingAvailabilityEventInfo() const override { return availabilityEventInfo_; }
    // Replaces the whole map and merges nothing: setting {Banner: 7} also drops the default
    // RewardedVideo and Interstitial entries, and an empty map leaves no entries at all.
    void SetAdvertisingAvailabilityEventInfo(AvailabilityEventInfo value) override { availabilityEventInfo_ = std::move(value); }
    // The value is returned as stored, so a negative level from the configuration would reach the
    // caller unchanged.
    int minLevelForBannerShowing() const override { return minLevelForBannerShowing_; }
    void SetMinLevelForBannerShowing(int value) override { minLevelForBannerShowing_ = value; }
    int minLevelForInterstitialShowing() const override { return minLevelForInterstitialShowing_; }
    void SetMinLevelForInterstitialShowing(int value) override { minLevelForInterstitialShowing_ = value; }
    float delayBetweenInterstitials() const override { return delayBetweenInterstitials_; }
    void SetDelayBetweenInterstitials(float value) override { delayBetweenInterstitials_ = value; }
    bool isNeedShowInterstitialBeforeResult() const override { return beforeResult_; }
    void SetIsNeedShowInterstitialBeforeResult(bool value) override { beforeResult_ = value; }
    bool isNeedShowInterstitialAfterResult() const override { return afterResult_; }
    void SetIsNeedShowInterstitialAfterResult(bool value) override { afterResult_ = value; }
    bool isNeedShowInterstitialAfterBackground() const override { return afterBackground_; }
    void SetIsNeedShowInterstitialAfterBackground(bool value) override { afterBackground_ = value; }
    // This flag and the delay below are stored independently; switching the flag off keeps the
    // delay, which is still written to JSON.
    bool isNeedShowInactivityInterstitial() const override { return inactivity_; }
    void SetIsNeedShowInactivityInterstitial(bool value) override { inactivity_ = value; }
    float delayBetweenInactivityInterstitials() const override { return delayBetweenInactivityInterstitials_; }
    void SetDelayBetweenInactivityInterstitials(float value) override { delayBetweenInactivityInterstitials_ = value; }
    bool isNeedShowSettingsOpenInterstitials() const override { return settingsOpen_; }
    void SetIsNeedShowSettingsOpenInterstitials(bool value) override { settingsOpen_ = value; }
    bool isNeedShowSettingsCloseInterstitials() const override { return settingsClose_; }
    void SetIsNeedShowSettingsCloseInterstitials(bool value) override { settingsClose_ = value; }
    bool isNeedShowGalleryOpenInterstitials() const override { return galleryOpen_; }
    void SetIsNeedShowGalleryOpenInterstitials(bool value) override { galleryOpen_ = value; }
    bool isNeedShowGalleryCloseInterstitials() const override { return galleryClose_; }
    void SetIsNeedShowGalleryCloseInterstitials(bool value) override { galleryClose_ = value; }
    bool isNeedShowInGameRestartInterstitial() const override { return inGameRestart_; }
    void SetIsNeedShowInGameRestartInterstitial(bool value) override { inGameRestart_ = value; }
    bool isNeedShow9ChestInterstitial() const override { return nineChest_; }
    void SetIsNeedShow9ChestInterstitial(bool value) override { nineChest_ = value; }
    bool isNeedShowInterstitialAfterSegment() const override { return afterSegment_; }
    void SetIsNeedShowInterstitialAfterSegment(bool value) override { afterSegment_ = value; }

    // The sixteen members, in the order above. The availability map is an object keyed by
    // module name ("Banner") or number ("4"); a key naming no module refuses the member.
    void PopulateTestData(const Engine::Json::Value& data, const Corvel::MemberSkipped& skipped) override;
    // Writes the current values, defaults included, so the result also shows members that the
    // configuration never set.
    Engine::Json::Value TestDataToJson() const override;

private:
    // AdModule::None has no default entry, so code that looks up a module must allow for a missing
    // key.
    AvailabilityEventInfo availabilityEventInfo_{
        {General::AdModule::RewardedVideo, 10.0f}, {General::AdModule::Interstitial, 15.0f}, {General::AdModule::Banner, 5.0f}};
    // The values from here down stay in force for any member that is never set. With a minimum of
    // 0, levels from 0 upwards meet both limits.
    int minLevelForBannerShowing_ = 0;
    int minLevelForInterstitialShowing_ = 0;
    float delayBetweenInterstitials_ = 30.0f;
    // The flag fields have shorter names than their properties. JSON uses the property name, here
    // isNeedShowInterstitialBeforeResult, so renaming a field does not affect the configuration.
    bool beforeResult_ = true;
    bool afterResult_ = false;
    bool afterBackground_ = true;
    bool inactivity_ = true;
    float delayBetweenInactivityInterstitials_ = 60.0f;
    bool settingsOpen_ = false;
    bool settingsClose_ = false;
    bool galleryOpen_ = false;
    bool galleryClose_ = false;
    bool inGameRestart_ = false;
    bool nineChest_ = true;
    bool afterSegment_ = true;
};

} // namespace Modules::Advertising
