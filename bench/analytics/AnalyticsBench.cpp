// The analytics road of one event and of a start-up's cache. Targets (release build):
// - a five-parameter event through the facade, the sampling gate and the dispatcher to three
//   back-ends: under 5 us;
// - a replay of 1000 cached events (each to the three back-ends) by the first call after the
//   dispatcher is registered, with the cache's key deleted: under 5 ms.
// The back-ends count what they receive; a run whose counts do not match fails.
#include "bench/support/BenchEngine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "modules/analytics/AnalyticsManager.h"
#include "modules/analytics/AnalyticsManagerSettings.h"
#include "modules/analytics/AnalyticsProcessor.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace AnalyticsBench {

using Modules::General::EventParameters;
using Modules::General::InitializationStatus;

struct CountingBackEnd : Engine::Object, Modules::General::IAnalyticsService {
    Engine::Signal<IInitializable*, InitializationStatus> initialized;
    std::size_t events = 0;
    Engine::Signal<IInitializable*, InitializationStatus>& OnServiceInitialized() override { return initialized; }
    bool IsAsyncInitializationEnabled() const override { return false; }
    void PreInitialize() override {}
    void SetUserConsent(bool) override {}
    void Initialize() override { initialized.Emit(this, InitializationStatus::Success); }
    bool IsAsyncWorkAvailable() const override { return true; }
    void SetDeviceId(const std::string&) override {}
    void SendEvent(const std::string&, const std::optional<EventParameters>& parameters) override
    {
        events += parameters ? 1 : 0;
    }
    void SetUserProperty(const std::string&, const std::string&) override {}
};
struct BackEndA : CountingBackEnd {};
struct BackEndB : CountingBackEnd {};
struct BackEndC : CountingBackEnd {};

// The gate as a player drawn into blocking sees it: each module blocks a few other names.
struct Sampling : Engine::Object, Modules::General::IEventsSamplingService {
    bool IsBlockingEventsEnabledForModule(const std::string&) override { return true; }
    std::vector<std::string> FindBlockedEventsListForModule(const std::string&) override
    {
        return {"sublevel_start", "sublevel_finish", "fps_in_location"};
    }
};

} // namespace AnalyticsBench

using namespace AnalyticsBench;
BRIM_TYPE(BackEndA, "AnalyticsBench", .Implements<Modules::General::IAnalyticsService>())
BRIM_TYPE(BackEndB, "AnalyticsBench", .Implements<Modules::General::IAnalyticsService>())
BRIM_TYPE(BackEndC, "AnalyticsBench", .Implements<Modules::General::IAnalyticsService>())
BRIM_TYPE(Sampling, "AnalyticsBench", .Implements<Modules::General::IEventsSamplingService>())

namespace {

using Modules::Analytics::AnalyticsManager;
using Modules::General::Services;

struct Road {
    std::vector<std::shared_ptr<CountingBackEnd>> backEnds{std::make_shared<BackEndA>(), std::make_shared<BackEndB>(),
                                                           std::make_shared<BackEndC>()};
    std::shared_ptr<AnalyticsManager> facade;

    // The facade and the dispatcher started by the queue over the three back-ends, with the gate.
    bool Start()
    {
        Services::ResetForTests();
        Modules::General::InitializationQueue::ResetForTests();
        Corvel::Scheduling::Scheduler::ResetForTests();
        Corvel::CustomPlayerPrefs::DeleteAll();
        std::vector<std::shared_ptr<Modules::General::IAnalyticsService>> services(backEnds.begin(), backEnds.end());
        Services::CreateServiceSingleton<Modules::General::IAnalyticsManagerSettings, Modules::Analytics::AnalyticsManagerSettings>(
            std::make_shared<Modules::Analytics::AnalyticsManagerSettings>(services));
        Services::CreateServiceSingleton<Modules::General::IEventsSamplingService, Sampling>(std::make_shared<Sampling>());
        bool complete = false;
        Modules::General::InitializationQueue::Instance()
            .SetOnComplete([&] { complete = true; })
            .AddService<AnalyticsManager>()
            .AddService<Modules::Analytics::AnalyticsProcessor>()
            .Apply();
        Engine::Runtime::Step();
        facade = std::dynamic_pointer_cast<AnalyticsManager>(Services::AnalyticsManager());
        return complete && facade && Services::AnalyticsProcessor();
    }
    void ClearCounts()
    {
        for (auto& b : backEnds) b->events = 0;
    }
    bool EachReceived(std::size_t count) const
    {
        for (const auto& b : backEnds)
            if (b->events != count) return false;
        return true;
    }
};

EventParameters FiveParameters()
{
    return EventParameters{{"level_number", "12"},
                           {"time", "63"},
                           {"status", "Complete"},
                           {"session_id", "63934093220640.40000000000000000"},
                           {"level_id", "Location_12"}};
}

void BM_FiveParameterEventToThreeBackEnds(benchmark::State& state)
{
    BrimBench::EngineScope scope("analytics-event");
    Road road;
    if (!road.Start()) {
        state.SkipWithError("the dispatcher did not start");
        return;
    }
    const EventParameters parameters = FiveParameters();
    const std::optional<EventParameters> sent = parameters;
    road.ClearCounts();
    std::size_t sends = 0;
    for (auto _ : state) {
        road.facade->SendEvent("level_finish", sent);
        ++sends;
    }
    if (!road.EachReceived(sends)) state.SkipWithError("a back-end missed events");
}
BENCHMARK(BM_FiveParameterEventToThreeBackEnds)->Unit(benchmark::kMicrosecond);

void BM_ReplayOfAThousandCachedEvents(benchmark::State& state)
{
    constexpr std::size_t Cached = 1000;
    BrimBench::EngineScope scope("analytics-replay");
    Road road;
    if (!road.Start()) {
        state.SkipWithError("the dispatcher did not start");
        return;
    }
    std::deque<Modules::Analytics::CachedEvent> events;
    for (std::size_t i = 0; i < Cached; ++i) {
        EventParameters p = FiveParameters();
        p.Set("level_number", std::to_string(i));
        events.push_back({{}, "level_finish", std::move(p)});
    }
    const std::string stored = AnalyticsManager::EventsToJson(events);
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        // A start-up whose cache of an earlier run is in the stored preferences.
        Corvel::CustomPlayerPrefs::SetString(AnalyticsManager::AnalyticsEventCache, stored);
        Engine::PlayerPrefs::Save();
        auto facade = std::make_shared<AnalyticsManager>();
        ok = ok && facade->CachedEvents().size() == Cached;
        road.ClearCounts();
        state.ResumeTiming();
        facade->SendEvent("level_start", FiveParameters());
        state.PauseTiming();
        ok = ok && road.EachReceived(Cached + 1) && facade->CachedEvents().empty() &&
             !Corvel::CustomPlayerPrefs::HasKey(AnalyticsManager::AnalyticsEventCache);
        state.ResumeTiming();
    }
    if (!ok) state.SkipWithError("the replay did not deliver the whole cache once");
}
BENCHMARK(BM_ReplayOfAThousandCachedEvents)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The one flush of the preferences that ends a replay (the cache's key deleted), alone: on
// a disk it is most of the replay's wall time.
void BM_CacheKeyDeletedWithItsFlush(benchmark::State& state)
{
    BrimBench::EngineScope scope("analytics-flush");
    const std::string stored(64 * 1024, 'x');
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        Corvel::CustomPlayerPrefs::SetString(AnalyticsManager::AnalyticsEventCache, stored);
        Engine::PlayerPrefs::Save();
        state.ResumeTiming();
        Corvel::CustomPlayerPrefs::DeleteKey(AnalyticsManager::AnalyticsEventCache);
        state.PauseTiming();
        ok = ok && !Engine::PlayerPrefs::HasUnsavedChanges();
        state.ResumeTiming();
    }
    if (!ok) state.SkipWithError("the delete was not flushed");
}
BENCHMARK(BM_CacheKeyDeletedWithItsFlush)->Unit(benchmark::kMillisecond);

} // namespace
