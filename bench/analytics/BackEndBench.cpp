// What one five-parameter event costs the calling thread at each analytics back-end, over
// the phone's stand-ins (the native simulator for AppsFlyer, the recording SDK stand-ins
// for Firebase and Amplitude). Target (release build): under 5 us per back-end; the SDK
// work of AppsFlyer and Firebase runs on the pool and is not counted. Each back-end is
// started first; a run whose events do not all reach the SDK fails.
#include "bench/support/BenchEngine.h"
#include "engine/sdk/SdkCallRecord.h"
#include "engine/threading/MainThread.h"
#include "framework/common/BuildSettings.h"
#include "modules/analytics/AmplitudeAnalyticsServiceImplementor.h"
#include "modules/analytics/AnalyticsPlatform.h"
#include "modules/analytics/AppsFlyerAnalyticsServiceImplementor.h"
#include "modules/analytics/FirebaseAnalyticsServiceImplementor.h"
#include "platform/native/NativeSimulation.h"
#include "platform/native/ZuAndroidJavaSingletone.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Modules::General::EventParameters;
using Modules::General::IAnalyticsService;
using Modules::General::InitializationStatus;

struct ZuAppsFlyerClass {
    static constexpr std::string_view TypeName = "ZuAppsFlyer";
};

// Enough sends for a steady figure without letting the SDK records grow without end.
constexpr benchmark::IterationCount Sends = 20000;

EventParameters FiveParameters()
{
    return EventParameters{{"level_number", "12"},
                           {"time", "63"},
                           {"status", "Complete"},
                           {"session_id", "63934093220640.40000000000000000"},
                           {"level_id", "Location_12"}};
}

// Pumps the main thread's queue until `done` holds, for at most `seconds` of real time.
bool WaitFor(const std::function<bool()>& done, double seconds = 10.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Engine::MainThread::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The engine, the simulator as the Java bridge, the platform hooks the loading state
// plugs in, and one back-end started with consent and a device id.
struct Scene {
    BrimBench::EngineScope engine{"analytics-back-ends"};
    std::shared_ptr<Engine::Sdk::NativeSimulator> sim = ZunKit::StartNativeSimulator();
    std::shared_ptr<IAnalyticsService> backEnd;

    explicit Scene(std::shared_ptr<IAnalyticsService> service) : backEnd(std::move(service))
    {
        Corvel::BuildSettings::SetCurrentForTests(Corvel::BuildSettings{});
        Modules::Analytics::AnalyticsPlatform::SetAppsFlyerNative(
            [](const std::string& method, const Engine::Sdk::JavaArgs& args) {
                return ZunKit::ZuAndroidJavaSingletone<ZuAppsFlyerClass>::CallStatic<Engine::Sdk::JavaValue>(method, args);
            });
    }
    ~Scene()
    {
        Modules::Analytics::AnalyticsPlatform::SetAppsFlyerNative({});
        Corvel::BuildSettings::SetCurrentForTests(std::nullopt);
    }

    bool Start()
    {
        auto reported = std::make_shared<std::atomic<int>>(-1);
        backEnd->OnServiceInitialized().Connect([reported](Modules::General::IInitializable*, InitializationStatus status) {
            reported->store(static_cast<int>(status));
        });
        backEnd->SetDeviceId("bench-device");
        backEnd->SetUserConsent(true);
        backEnd->Initialize();
        return WaitFor([&] { return reported->load() >= 0; }) &&
               reported->load() == static_cast<int>(InitializationStatus::Success);
    }
};

// Sends the event `Sends` times, then waits for `arrived()` to count every send.
void SendFiveParameterEvents(benchmark::State& state, std::shared_ptr<IAnalyticsService> service,
                             const std::function<std::size_t(Scene&)>& arrived)
{
    Scene scene(std::move(service));
    if (!scene.Start()) {
        state.SkipWithError("the back-end did not start");
        return;
    }
    const std::size_t before = arrived(scene);
    const std::optional<EventParameters> sent = FiveParameters();
    std::size_t sends = 0;
    for (auto _ : state) {
        scene.backEnd->SendEvent("level_finish", sent);
        ++sends;
    }
    if (!WaitFor([&] { return arrived(scene) >= before + sends; }, 60.0) || arrived(scene) != before + sends)
        state.SkipWithError("events did not all reach the SDK");
}

std::size_t SdkEvents(const char* sdk, const char* method)
{
    std::size_t count = 0;
    for (const auto& call : Engine::Sdk::SdkCallRecord::CallsOf(sdk, method))
        if (!call.args.empty() && std::get_if<std::string>(&call.args[0]) &&
            std::get<std::string>(call.args[0]) == "level_finish")
            ++count;
    return count;
}

void BM_AppsFlyerSendEvent(benchmark::State& state)
{
    SendFiveParameterEvents(
        state,
        std::make_shared<Modules::AppsFlyer::AppsFlyerAnalyticsServiceImplementor>(
            Modules::AppsFlyer::ZuAppsFlyerSettings::GetAppsFlyerSettings(std::nullopt)),
        [](Scene& scene) {
            std::size_t count = 0;
            for (const auto& line : scene.sim->CallRecordLines())
                if (line.find("ZuAppsFlyerLogRichEvent(\"level_finish\", 5,") != std::string::npos) ++count;
            return count;
        });
}
BENCHMARK(BM_AppsFlyerSendEvent)->Unit(benchmark::kMicrosecond)->Iterations(Sends);

void BM_FirebaseSendEvent(benchmark::State& state)
{
    SendFiveParameterEvents(state,
                            std::make_shared<Modules::Firebase::FirebaseAnalyticsServiceImplementor>(
                                Modules::Firebase::ZuFirebaseSettings::Instance()),
                            [](Scene&) { return SdkEvents("Firebase", "LogEvent"); });
}
BENCHMARK(BM_FirebaseSendEvent)->Unit(benchmark::kMicrosecond)->Iterations(Sends);

void BM_AmplitudeSendEvent(benchmark::State& state)
{
    SendFiveParameterEvents(state,
                            std::make_shared<Modules::AmplitudeAnalytics::AmplitudeAnalyticsServiceImplementor>(
                                Modules::AmplitudeAnalytics::AmplitudeSettings::Instance()),
                            [](Scene&) { return SdkEvents("Amplitude", "LogEvent"); });
}
BENCHMARK(BM_AmplitudeSendEvent)->Unit(benchmark::kMicrosecond)->Iterations(Sends);

} // namespace
