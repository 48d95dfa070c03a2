// One interstitial placement check as the ad manager makes it, as often as every frame
// while the inactivity interstitial is armed: "Background" runs its seven rules, then the
// shared checker, which evaluates the cross-promotion placement (its daily update writes
// the preferences; without cross-promotion data, as in the game, it stops there) and then
// the Interstitial "Default" test. Target (release build): under 2 us and no allocation.
// The check must answer yes every time, or the run fails.
#include "bench/support/BenchEngine.h"
#include "meta/ads/AdAvailability.h"
#include "meta/ads/AdPlacements.h"
#include "meta/ads/AdsNecessaryInfo.h"
#include "meta/ads/DefaultAdvertisingTestData.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

using Modules::Advertising::AdModule;

struct Facts final : Modules::Advertising::IAdvertisingNecessaryInfo {
    Engine::Signal<> purchases, deleted;
    Engine::Signal<int> levels;
    bool IsSubscriptionActive() override { return false; }
    bool IsNoAdsActive() override { return false; }
    Engine::Signal<>& OnPurchasesListUpdate() override { return purchases; }
    bool IsPersonalDataDeleted() override { return false; }
    Engine::Signal<>& OnPersonalDataDeletingDetect() override { return deleted; }
    int CurrentPlayerLevel() override { return 3; }
    Engine::Signal<int>& OnPlayerLevelUpdate() override { return levels; }
};

// The manager's state with a ready interstitial service and nothing showing or locked.
struct Manager final : Modules::Advertising::IAdAvailabilityContext {
    Facts facts;
    Modules::Advertising::DefaultAdvertisingTestData data;
    long serviceChecks = 0;
    bool IsFullScreenAdShowing() const override { return false; }
    bool HasLockReasons(AdModule) const override { return false; }
    bool IsAdServiceAvailable(AdModule, const std::string&) override
    {
        ++serviceChecks;
        return true;
    }
    bool IsCrossPromoServiceAvailable(const std::string&) override { return false; }
    bool IsSubscriptionShowing() const override { return false; }
    Engine::DateTime LastInterstitialShowDateTime() const override { return Engine::DateTime::MinValue(); }
    float InactivityTime() const override { return 0.0f; }
    int InterstitialTimesShown() const override { return 0; }
    Modules::Advertising::IAdvertisingNecessaryInfo* AdvertisingNecessaryInfo() const override
    {
        return const_cast<Facts*>(&facts);
    }
    Modules::General::IInGameAdvertisingAbTestData* InGameAdvertisingAbTestData() const override
    {
        return const_cast<Modules::Advertising::DefaultAdvertisingTestData*>(&data);
    }
    Modules::General::ICrossPromoAdvertisingAbTestData* CrossPromoAdvertisingAbTestData() const override { return nullptr; }
};

void BM_BackgroundInterstitialCheck(benchmark::State& state)
{
    BrimBench::EngineScope engine("bench-ads");
    Manager manager;
    Modules::Advertising::AdAvailabilityParametersLib library;
    Modules::Advertising::AdPlacementsController placements;
    library.Add(Modules::Advertising::PreDefinedAdAvailabilityParameters::Base(manager));
    library.Add(Modules::Advertising::PreDefinedAdAvailabilityParameters::Advertising(manager));
    Modules::Advertising::PreDefinedAdPlacements::FillBase(library, placements);
    Modules::Advertising::PreDefinedAdPlacements::Fill(library, placements, manager);
    const std::string background = Modules::General::AdPlacementType::Background;
    // Warm: the first check writes the day counter's key for the first time.
    if (!placements.IsAdModuleByPlacementAvailable(AdModule::Interstitial, background)) {
        state.SkipWithError("the background interstitial does not pass");
        return;
    }
    long passed = 0;
    manager.serviceChecks = 0;
    const long before = AllocationCount();
    for (auto _ : state) {
        const bool shows = placements.IsAdModuleByPlacementAvailable(AdModule::Interstitial, background);
        passed += shows ? 1 : 0;
        benchmark::DoNotOptimize(shows);
    }
    const long allocs = AllocationCount() - before;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    if (passed != static_cast<long>(state.iterations()) || manager.serviceChecks != passed)
        state.SkipWithError("a check did not run every rule and the checker to a yes");
    else if (allocs != 0)
        state.SkipWithError("the placement check allocated");
}
BENCHMARK(BM_BackgroundInterstitialCheck)->Unit(benchmark::kNanosecond);

} // namespace
