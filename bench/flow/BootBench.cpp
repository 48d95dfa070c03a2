// A returning player's boot to the menu, headless: the engine started over the content
// kit, the Main scene loaded, its project and scene contexts installed and started, the
// module services run through the initialization queue (their start settled as the main
// job settles it) and the stored profile loaded and put into use, until the state machine
// stands in the menu. Target: under 100 ms in a
// release build.
//
// A fresh folder boots into the tutorial's battle, which is another path: before the
// timed runs, one boot into an empty folder skips the tutorial and saves, as a player who
// finished it has. Every timed boot then starts from that folder.
#include "app/brimrock/GameRun.h"
#include "devtools/game/UaService.h"
#include "engine/core/Runtime.h"
#include "framework/common/AssetLink.h"
#include "framework/startup/InitializationQueue.h"
#include "game/flow/GameData.h"
#include "game/flow/LocalStorageDao.h"
#include "game/services/hub/ServicesHub.h"
#include "platform/native/NativeSimulation.h"
#include "platform/notifications/NotificationManager.h"
#include "tests/support/GameSingletons.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* Tag = "boot";

void ResetProcess()
{
    BrimTest::ResetGameSingletons();
    Modules::General::InitializationQueue::ResetForTests();
    Modules::General::InitializationQueueConfiguration::ResetInstanceForTests();
    Modules::Notifications::NotificationManager::ResetForTests();
}

// The boot's own start: what main() does before the scene loads.
void StartProcess()
{
    ZunKit::StartNativeSimulator();
    Corvel::GUIDMapper::RuntimeInitialize();
}

// The saved game's player has gone past the tutorial: its step is not the first one.
bool StoredPastTutorial()
{
    using namespace Brimrock::Flow;
    const auto copies = GameDataLocalStorage(GameDataFileName, nullptr).ReadCopies();
    const auto record = copies.Chosen();
    return record && record->PlayerVo && record->PlayerVo->CurrentTutorialStep > 0 && copies.file.Clean() &&
           copies.preference.Clean();
}

// Boots into an empty folder, skips the tutorial and lets its save land; empty on
// success, else what went wrong.
std::string PrepareReturningPlayer()
{
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("brim-" + std::string(Tag)), ec);
    ResetProcess();
    BrimBench::EngineScope scope(Tag);
    StartProcess();
    Brimrock::GameRun run([](const std::string&) {});
    if (!run.Start("Main")) return "the first boot did not load the scene";
    run.SettleNetworkStart();
    if (run.State() == Brimrock::Flow::EGameState::InMenu) return "a fresh folder booted to the menu, not the tutorial";
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
    if (!ua) return "the developer service is not there to skip the tutorial";
    ua->Gameplay().SkipTutorial();
    Engine::Runtime::RunUntil([&] { return run.State() == Brimrock::Flow::EGameState::InMenu; }, 600);
    if (run.State() != Brimrock::Flow::EGameState::InMenu) return "the skipped tutorial did not reach the menu";
    // The skip's save, and whatever the menu's first frames store, on the disk.
    Engine::Runtime::RunUntil([] { return false; }, 60);
    return {};
}

void BM_BootToTheMenu(benchmark::State& state)
{
    const std::string error = PrepareReturningPlayer();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ResetProcess();
        std::optional<BrimBench::EngineScope> scope;
        const bool stored = [&] {
            scope.emplace(Tag);
            return StoredPastTutorial();
        }();
        if (!stored) {
            state.SkipWithError("the folder holds no saved game past the tutorial");
            break;
        }
        scope.reset();
        ResetProcess();
        state.ResumeTiming();
        scope.emplace(Tag);
        StartProcess();
        Brimrock::GameRun run([](const std::string&) {});
        // As the main job boots: the scene, then the module start settled.
        const bool started = run.Start("Main");
        if (started) run.SettleNetworkStart();
        if (!started || run.State() != Brimrock::Flow::EGameState::InMenu) {
            state.SkipWithError("the returning player's boot did not reach the menu");
            break;
        }
        state.PauseTiming();
        scope.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BootToTheMenu)->Unit(benchmark::kMillisecond);

} // namespace
