// Shared pieces of the ad tests: fake facts, a fake ad manager state for the rules, and a
// library and placement table filled with the predefined rules and placements over them.
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "engine/core/TimeSpan.h"
#include "framework/startup/Services.h"
#include "meta/ads/AdAvailability.h"
#include "meta/ads/AdPlacements.h"
#include "meta/ads/AdsNecessaryInfo.h"
#include "meta/ads/AdvertisingService.h"
#include "meta/ads/DefaultAdvertisingTestData.h"
#include "tests/support/EngineFixture.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace AdsTest {

using Modules::Advertising::AdModule;

// Facts are plain fields that a test sets directly. Setting one raises nothing: a test that
// changes `level` and wants listeners to hear of it must also emit `levels` itself.
struct FakeInfo final : Modules::Advertising::IAdvertisingNecessaryInfo {
    bool subscription = false;
    bool noAds = false;
    bool personalDataDeleted = false;
    int level = 1;
    Engine::Signal<> purchases, deleted;
    Engine::Signal<int> levels;

    bool IsSubscriptionActive() override { return subscription; }
    bool IsNoAdsActive() override { return noAds; }
    Engine::Signal<>& OnPurchasesListUpdate() override { return purchases; }
    bool IsPersonalDataDeleted() override { return personalDataDeleted; }
    Engine::Signal<>& OnPersonalDataDeletingDetect() override { return deleted; }
    int CurrentPlayerLevel() override { return level; }
    Engine::Signal<int>& OnPlayerLevelUpdate() override { return levels; }
};

// Setters store what they are given, without limits. The fixture creates no instance, so a test
// that needs this data makes one and points `context.crossPromo` at it.
struct FakeCrossPromoData final : Modules::General::ICrossPromoAdvertisingAbTestData {
    int offset = 1, maxPerDay = 1, firstShowNumber = 1;
    int xPromoIntersititalPresentationOffset() const override { return offset; }
    void SetXPromoIntersititalPresentationOffset(int v) override { offset = v; }
    int xPromoInterstitialMaxPerDay() const override { return maxPerDay; }
    void SetXPromoInterstitialMaxPerDay(int v) override { maxPerDay = v; }
    int xPromoFirstInterstitialShowNumber() const override { return firstShowNumber; }
    void SetXPromoFirstInterstitialShowNumber(int v) override { firstShowNumber = v; }
};

// The ad manager's state as the rules read it; every source present by default except
// the cross-promotion data, as in the game.
struct FakeContext final : Modules::Advertising::IAdAvailabilityContext {
    bool fullScreen = false;
    std::set<AdModule> locked;
    std::set<AdModule> servicesWithAd{AdModule::Banner, AdModule::Interstitial, AdModule::RewardedVideo};
    bool crossPromoService = true;
    bool subscriptionShowing = false;
    // The earliest date stands for an interstitial closed long ago, so a rule that measures the
    // time since the last one sees a very long gap until a test sets a later date.
    Engine::DateTime lastClose = Engine::DateTime::MinValue();
    float inactivity = 0.0f;
    int timesShown = 0;
    // These three pointers are not owned, and whatever they point to must outlive the context.
    // They start null; the fixture's SetUp fills the first two.
    Modules::Advertising::IAdvertisingNecessaryInfo* info = nullptr;
    Modules::General::IInGameAdvertisingAbTestData* inGame = nullptr;
    Modules::General::ICrossPromoAdvertisingAbTestData* crossPromo = nullptr;
    // Which services were asked, with the placement: "Interstitial@Background".
    std::vector<std::string> asked;

    bool IsFullScreenAdShowing() const override { return fullScreen; }
    bool HasLockReasons(AdModule m) const override { return locked.count(m) > 0; }
    bool IsAdServiceAvailable(AdModule m, const std::string& placement) override
    {
        // The question is logged before the answer is worked out, so a refused request shows up in
        // `asked` too. A rule that stops earlier leaves no entry, which lets a test tell "not
        // asked" from "asked and refused".
        asked.push_back(Modules::Advertising::ToString(m) + "@" + placement);
        return servicesWithAd.count(m) > 0;
    }
    bool IsCrossPromoServiceAvailable(const std::string& placement) override
    {
        // Goes into the same list as the ad services, so a test can check the order in which the
        // two sources were asked.
        asked.push_back("CrossPromo@" + placement);
        return crossPromoService;
    }
    bool IsSubscriptionShowing() const override { return subscriptionShowing; }
    Engine::DateTime LastInterstitialShowDateTime() const override { return lastClose; }
    float InactivityTime() const override { return inactivity; }
    int InterstitialTimesShown() const override { return timesShown; }
    Modules::Advertising::IAdvertisingNecessaryInfo* AdvertisingNecessaryInfo() const override { return info; }
    Modules::General::IInGameAdvertisingAbTestData* InGameAdvertisingAbTestData() const override { return inGame; }
    Modules::General::ICrossPromoAdvertisingAbTestData* CrossPromoAdvertisingAbTestData() const override
    {
        return crossPromo;
    }
};

// A fresh engine on its fake clock, with the predefined rules and placements over fake
// facts and the default in-game data.
class AdsFixture : public BrimTest::EngineTest {
protected:
    // The engine comes up first, then the services are cleared, and the context gets its pointers
    // before the rules are built over it. `crossPromo` stays null here.
    void SetUp() override
    {
        EngineTest::SetUp();
        // The service registry is shared by the whole process, so a service registered by an
        // earlier test would otherwise still be found in this one.
        Modules::General::Services::ResetForTests();
        context.info = &info;
        context.inGame = &data;
        library.Add(Modules::Advertising::PreDefinedAdAvailabilityParameters::Base(context));
        library.Add(Modules::Advertising::PreDefinedAdAvailabilityParameters::Advertising(context));
    }
    // Undoes SetUp in reverse: the services are dropped while the engine is still up.
    void TearDown() override
    {
        Modules::General::Services::ResetForTests();
        EngineTest::TearDown();
    }
    // SetUp does not call this, so a test that uses `placements` has to. It draws on the rules
    // that SetUp put into `library`, and therefore must run after it.
    void FillPlacements()
    {
        Modules::Advertising::PreDefinedAdPlacements::FillBase(library, placements);
        Modules::Advertising::PreDefinedAdPlacements::Fill(library, placements, context);
    }
    // Asks one rule by itself, outside any placement's set of rules. The default name "Test" suits
    // rules for which the placement does not matter.
    bool Rule(AdModule module, const std::string& name, const std::string& placement = "Test")
    {
        return library.GetAdAvailabilityParameter(module, name).IsAvailable(placement);
    }
    // Gives null if the current clock is not the fake one, so it is meant for use between SetUp
    // and TearDown.
    static std::shared_ptr<Engine::FakeClock> Clock()
    {
        return std::dynamic_pointer_cast<Engine::FakeClock>(Engine::Clock::Current());
    }

    // The order of these members matters. They are destroyed from the bottom up, so the placements
    // and rules go before the context they were built over, and the context goes before the `info`
    // and `data` it points to.
    FakeInfo info;
    Modules::Advertising::DefaultAdvertisingTestData data;
    FakeContext context;
    Modules::Advertising::AdAvailabilityParametersLib library;
    Modules::Advertising::AdPlacementsController placements;
};

} // namespace AdsTest
