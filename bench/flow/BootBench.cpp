// Boot to the menu, headless: the engine started over the content kit, the Main scene
// loaded, its project and scene contexts installed and started, the module services run
// through the initialization queue and the default profile put into use, until the state
// machine stands in the menu. Target: under 300 ms in a release build.
#include "app/brimrock/GameRun.h"
#include "framework/common/AssetLink.h"
#include "framework/startup/InitializationQueue.h"
#include "platform/notifications/NotificationManager.h"
#include "tests/support/GameSingletons.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

void ResetProcess()
{
    BrimTest::ResetGameSingletons();
    Modules::General::InitializationQueue::ResetForTests();
    Modules::General::InitializationQueueConfiguration::ResetInstanceForTests();
    Modules::Notifications::NotificationManager::ResetForTests();
}

void BM_BootToTheMenu(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ResetProcess();
        state.ResumeTiming();
        std::optional<BrimBench::EngineScope> scope;
        scope.emplace("boot");
        Corvel::GUIDMapper::RuntimeInitialize();
        Brimrock::GameRun run([](const std::string&) {});
        if (!run.Start("Main") || run.State() != Brimrock::Flow::EGameState::InMenu)
            state.SkipWithError("the boot did not reach the menu");
        state.PauseTiming();
        scope.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BootToTheMenu)->Unit(benchmark::kMillisecond);

} // namespace
