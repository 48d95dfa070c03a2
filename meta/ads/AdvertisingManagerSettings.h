// What the ad manager starts and reads: its ad services, the facts its rules read, its
// A/B tuning objects and the custom rules and placements. The game makes it at start-up
// and registers it in Services as the IAdvertisingManagerSettings singleton.
#pragma once

#include "framework/common/ModuleRecords.h"
#include "framework/startup/ModuleContracts.h"
#include "meta/ads/AdsNecessaryInfo.h"
#include "meta/ads/AdvertisingService.h"
#include "meta/ads/DefaultAdvertisingTestData.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Advertising {

class AdvertisingManagerSettings final : public Engine::Object, public General::IAdvertisingManagerSettings {
public:
    using AdServiceList = std::vector<std::shared_ptr<IAdvertisingService>>;
    using AbTestDataList = std::vector<std::shared_ptr<General::IAdvertisingAbTestData>>;
    using ParameterList = std::vector<General::AdAvailabilityParameter>;
    using PlacementList = std::vector<General::AdPlacementModel>;

    static constexpr double DefaultFullScreenAdTimeoutSeconds = 300.0;

    AdvertisingManagerSettings(AdServiceList adServices, std::shared_ptr<IAdvertisingNecessaryInfo> advertisingInfo,
                               AbTestDataList abTestData, std::optional<ParameterList> adAvailabilityParameters = std::nullopt,
                               std::optional<PlacementList> advertisingPlacements = std::nullopt)
        : adServices_(std::move(adServices)), advertisingInfo_(std::move(advertisingInfo)),
          abTestData_(std::move(abTestData)), adAvailabilityParameters_(std::move(adAvailabilityParameters)),
          advertisingPlacements_(std::move(advertisingPlacements))
    {
    }

    // In the order the controllers consult them.
    const AdServiceList& AdServices() const { return adServices_; }
    void SetAdServices(AdServiceList value) { adServices_ = std::move(value); }
    const std::shared_ptr<IAdvertisingNecessaryInfo>& AdvertisingInfo() const { return advertisingInfo_; }
    void SetAdvertisingInfo(std::shared_ptr<IAdvertisingNecessaryInfo> value) { advertisingInfo_ = std::move(value); }
    // Matched by the sub-interfaces each one implements.
    const AbTestDataList& AbTestData() const { return abTestData_; }
    void SetAbTestData(AbTestDataList value) { abTestData_ = std::move(value); }
    // Extra rules, or rules replacing predefined ones of the same module and name.
    const std::optional<ParameterList>& AdAvailabilityParameters() const { return adAvailabilityParameters_; }
    void SetAdAvailabilityParameters(std::optional<ParameterList> value) { adAvailabilityParameters_ = std::move(value); }
    // Extra placements, or placements replacing predefined ones.
    const std::optional<PlacementList>& AdvertisingPlacements() const { return advertisingPlacements_; }
    void SetAdvertisingPlacements(std::optional<PlacementList> value) { advertisingPlacements_ = std::move(value); }

    // Real seconds after a full-screen show began at which the manager ends it as a hide
    // with Error when its service never reported the hide. Above 0; anything else (NaN
    // too) takes the default.
    double FullScreenAdTimeoutSeconds() const { return fullScreenAdTimeoutSeconds_; }
    void SetFullScreenAdTimeoutSeconds(double value)
    {
        fullScreenAdTimeoutSeconds_ = value > 0.0 ? value : DefaultFullScreenAdTimeoutSeconds;
    }

private:
    AdServiceList adServices_;
    std::shared_ptr<IAdvertisingNecessaryInfo> advertisingInfo_;
    AbTestDataList abTestData_;
    std::optional<ParameterList> adAvailabilityParameters_;
    std::optional<PlacementList> advertisingPlacements_;
    double fullScreenAdTimeoutSeconds_ = DefaultFullScreenAdTimeoutSeconds;
};

} // namespace Modules::Advertising
