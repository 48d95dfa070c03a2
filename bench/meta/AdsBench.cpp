// One interstitial placement check as the ad manager makes it, as often as every frame
// while the inactivity interstitial is armed: "Background" runs its seven rules, then the
// shared checker, which evaluates the cross-promotion placement (its daily update writes
// the preferences; without cross-promotion data, as in the game, it stops there) and then
// the Interstitial "Default" test. Target (release build): under 2 us and no allocation.
// The check must answer yes every time, or the run fails.
//
// A rewarded-video request through the ad manager with two services, neither with a video
// ready, as the kit's rewarded-video buttons ask every frame while they wait: the network,
// the placement's rules (the "Default" rule scans both services and says no), then the
// refusal's availability report through the service the scan left, which reaches the
// analytics facade and a dispatcher. Target (release build): under 5 us. Every request
// must answer NotAvailable, ask both services and send one report, or the run fails.
#include "bench/support/BenchEngine.h"
#include "engine/threading/MainThread.h"
#include "framework/startup/Services.h"
#include "meta/ads/AdAvailability.h"
#include "meta/ads/AdvertisingManager.h"
#include "modules/analytics/AnalyticsManager.h"
#include "platform/native/NativeSimulation.h"
#include "platform/native/Reachability.h"
#include "tests/support/FakeAdvertisingService.h"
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

// A dispatcher that only counts what the facade hands it.
struct CountingDispatcher final : Engine::Object, Modules::General::IAnalyticsProcessor {
    long events = 0;
    // Events of another name than the report through the second service.
    long others = 0;
    Engine::Signal<Modules::General::InitializationStatus> initialized;
    Engine::Signal<Modules::General::InitializationStatus>& OnInitialized() override { return initialized; }
    void Initialize(std::vector<std::shared_ptr<Modules::General::IAnalyticsService>>) override {}
    std::shared_ptr<Modules::General::IAnalyticsService> GetService(const Modules::General::AnalyticsServiceType&) override
    {
        return nullptr;
    }
    void SendEvent(const std::string& name, const std::optional<Modules::General::EventParameters>&) override
    {
        ++events;
        if (name != "second_video_availability_check") ++others;
    }
    void SendEvent(const Modules::General::AnalyticsServiceType&, const std::string&,
                   const std::optional<Modules::General::EventParameters>&) override
    {
        ++events;
    }
    void SetUserProperty(const std::string&, const std::string&) override {}
    void SetUserProperty(const Modules::General::AnalyticsServiceType&, const std::string&, const std::string&) override {}
};

void BM_RewardedVideoRefusedByTheRulesWithTwoServices(benchmark::State& state)
{
    using Modules::General::Services;
    BrimBench::EngineScope engine("bench-ads-manager");
    Services::ResetForTests();
    ZunKit::StartNativeSimulator();
    if (ZunKit::ReachabilityHandler::Instance()->NetworkStatus() == ZunKit::NetworkStatus::NotReachable) {
        state.SkipWithError("the simulated phone has no network");
        return;
    }
    auto facade = std::make_shared<Modules::Analytics::AnalyticsManager>();
    Services::CreateServiceSingleton<Modules::General::IAnalyticsManager, Modules::Analytics::AnalyticsManager>(facade);
    auto dispatcher = std::make_shared<CountingDispatcher>();
    Services::CreateServiceSingleton<Modules::General::IAnalyticsProcessor, CountingDispatcher>(dispatcher);

    auto first = std::make_shared<TestSupport::FakeAdvertisingService>("first");
    auto second = std::make_shared<TestSupport::SecondFakeAdvertisingService>("second");
    auto manager = std::make_shared<Modules::Advertising::AdvertisingManager>();
    manager->Initialize({first, second}, std::make_shared<Facts>(),
                        {std::make_shared<Modules::Advertising::DefaultAdvertisingTestData>()}, std::nullopt, std::nullopt);
    Engine::MainThread::Pump();
    if (manager->RewardedVideo().AdvertisingServiceInfos().size() != 2) {
        state.SkipWithError("the two services did not start");
        return;
    }
    const std::string placement = Modules::General::AdPlacementType::DefaultPlacement;
    long refused = 0;
    auto callback = [&refused](Modules::General::AdActionResultType result) {
        refused += result == Modules::General::AdActionResultType::NotAvailable ? 1 : 0;
    };
    const std::function<void(Modules::General::AdActionResultType)> answer = callback;
    manager->TryShowAdByModule(AdModule::RewardedVideo, placement, answer); // warm
    refused = 0;
    dispatcher->events = dispatcher->others = 0;
    for (auto _ : state) manager->TryShowAdByModule(AdModule::RewardedVideo, placement, answer);
    const long iterations = static_cast<long>(state.iterations());
    if (refused != iterations) state.SkipWithError("a request was not refused with NotAvailable");
    else if (dispatcher->events != iterations) state.SkipWithError("a refusal did not send exactly one report");
    else if (dispatcher->others != 0) state.SkipWithError("a report did not name the second service, the last one asked");
    else if (!first->Calls().empty() || !second->Calls().empty()) state.SkipWithError("a service was asked to show");
    manager.reset();
    Services::ResetForTests();
}
BENCHMARK(BM_RewardedVideoRefusedByTheRulesWithTwoServices)->Unit(benchmark::kNanosecond);

} // namespace

BRIM_TYPE(CountingDispatcher, "AdsBench", .Implements<Modules::General::IAnalyticsProcessor>())
