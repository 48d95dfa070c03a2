// The game's A/B records: the in-level interstitial switches and the rate-us prompt. The
// remote A/B manifest may overwrite their values (members by these names).
#pragma once

#include "framework/common/ModuleRecords.h"
#include "meta/ads/DefaultAdvertisingTestData.h"

namespace Brimrock::Flow {

class AdvertisingAbTestData final : public Modules::Advertising::DefaultAdvertisingTestData {
public:
    bool isNeedShowInterstitialInLevel = false;
    bool showInLevelInterstitialAfterSuccessMatch = true;
    bool showInLevelInterstitialAfterFailMatch = true;

    // The ad module's members first, then these three.
    void PopulateTestData(const Engine::Json::Value& data, const Corvel::MemberSkipped& skipped) override;
    Engine::Json::Value TestDataToJson() const override;
};

class TemplateAbData final : public Engine::Object, public Modules::General::IAbTestData {
public:
    bool isEnabledRateUs = true;
    int showFirstRateUsOnLevel = 2;

    void PopulateTestData(const Engine::Json::Value& data, const Corvel::MemberSkipped& skipped) override;
    Engine::Json::Value TestDataToJson() const override;
};

} // namespace Brimrock::Flow
