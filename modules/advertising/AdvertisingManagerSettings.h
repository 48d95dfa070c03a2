// What the advertising manager starts and reads: the ad facts, its ad services and the
// ad A/B records. The game makes it at start-up and registers it in Services (least
// records: the ad rules, placements and services come with the advertising module).
#pragma once

#include "framework/common/ModuleRecords.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <string>
#include <vector>

namespace Modules::Advertising {

// The facts the ad rules read about the player.
class IAdsNecessaryInfo {
public:
    virtual ~IAdsNecessaryInfo() = default;
    // The store product that switches ads off; empty when the game sells none.
    virtual const std::string& NoAdsIdentifier() const = 0;
};

class AdsNecessaryInfoServiceImplementation final : public Engine::Object, public IAdsNecessaryInfo {
public:
    explicit AdsNecessaryInfoServiceImplementation(std::string noAdsIdentifier = {})
        : noAdsIdentifier_(std::move(noAdsIdentifier))
    {
    }
    const std::string& NoAdsIdentifier() const override { return noAdsIdentifier_; }

private:
    std::string noAdsIdentifier_;
};

// The ad module's A/B record with its default values; games derive their own.
class DefaultAdvertisingTestData : public Engine::Object, public General::IAbTestData {};

class AdvertisingManagerSettings final : public Engine::Object, public General::IAdvertisingManagerSettings {
public:
    AdvertisingManagerSettings(std::shared_ptr<IAdsNecessaryInfo> advertisingInfo,
                               std::vector<std::shared_ptr<General::IInitializable>> adServices,
                               std::vector<std::shared_ptr<General::IAbTestData>> abTestData)
        : advertisingInfo_(std::move(advertisingInfo)), adServices_(std::move(adServices)), abTestData_(std::move(abTestData))
    {
    }

    const std::shared_ptr<IAdsNecessaryInfo>& AdvertisingInfo() const { return advertisingInfo_; }
    const std::vector<std::shared_ptr<General::IInitializable>>& AdServices() const { return adServices_; }
    const std::vector<std::shared_ptr<General::IAbTestData>>& AbTestData() const { return abTestData_; }

private:
    std::shared_ptr<IAdsNecessaryInfo> advertisingInfo_;
    std::vector<std::shared_ptr<General::IInitializable>> adServices_;
    std::vector<std::shared_ptr<General::IAbTestData>> abTestData_;
};

} // namespace Modules::Advertising
