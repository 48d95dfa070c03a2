// A whole level run headless, as the main job's level path runs it: the deck's heroes
// spawned and steered by the joystick autopilot through every room, each room built and
// baked, its waves spawned and cleared by the developer kill switch, its box captured, the
// squad walked out through its exit, and the level finished. Reports the frames per second
// of wall time the loop sustains (the rooms are built inside the frames that reach their
// exits), and the longest frame of the run (worst_frame_ms; a room change lands in one
// frame, so this is the figure a player feels as a dropped frame).
#include "tests/support/GameSingletons.h"
#include "app/brimrock/LevelRun.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

void ResetProcessState()
{
    BrimTest::ResetGameSingletons();
}

void BM_AutopilotLevelRun(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    std::int64_t frames = 0;
    std::size_t rooms = 0;
    double worstFrameMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scope = std::make_unique<BrimBench::EngineScope>("level-loop");
        ResetProcessState();
        Brimrock::LevelRunOptions options;
        options.level = level;
        auto run = std::make_unique<Brimrock::LevelRun>(options);
        const std::int64_t first = Engine::Time::FrameCount();
        state.ResumeTiming();

        run->Start();
        // Engine::Runtime::RunUntil, with each frame timed.
        for (int frame = 0; frame < 36000 && !run->IsFinished(); ++frame) {
            if (Engine::Application::QuitRequested()) break;
            const auto begin = std::chrono::steady_clock::now();
            Engine::Runtime::Step();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            worstFrameMs = std::max(worstFrameMs, ms);
        }

        state.PauseTiming();
        const bool finished = run->IsFinished();
        frames += Engine::Time::FrameCount() - first;
        rooms = run->Result().rooms.size();
        run.reset();
        ResetProcessState();
        scope.reset();
        // The timer stays paused after an error: the library refuses to resume it.
        if (!finished) {
            state.SkipWithError("the level did not finish");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["frames_per_level"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["rooms"] = static_cast<double>(rooms);
    state.counters["worst_frame_ms"] = worstFrameMs;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

} // namespace

// The kit's three plain locations (after the tutorial's): 3, 4 and 5 rooms.
BENCHMARK(BM_AutopilotLevelRun)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
