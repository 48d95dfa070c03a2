// One frame of a level run inside a room, as the main job's level path runs it: the level
// started, its first room built, the squad steered by the autopilot and fighting the
// room's waves, the HUD and the card offers updated and laid out. The room change (a room
// build and bake) is measured by the loop and rooms benchmarks; here the level must stay in
// the room it started the measured frames in, and the benchmark fails when it does not.
//
// Each iteration is one frame. Besides the library's mean, it reports the median and the
// worst frame, wall and main-thread CPU (median_ms, median_cpu_ms, worst_ms, worst_cpu_ms).
#include "tests/support/GameSingletons.h"
#include "app/brimrock/LevelRun.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Frames stepped before the measured ones: the first waves come in, the pools fill.
constexpr int kWarmFrames = 120;
// Measured frames (6 s of game time), well inside the first room's fight.
constexpr int kFrames = 360;

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

void BM_LevelFrameInOneRoom(benchmark::State& state)
{
    BrimBench::EngineScope scope("level-frame");
    BrimTest::ResetGameSingletons();
    Brimrock::LevelRunOptions options;
    options.level = static_cast<int>(state.range(0));
    auto run = std::make_unique<Brimrock::LevelRun>(options);
    run->Start();
    for (int frame = 0; frame < kWarmFrames && !run->IsFinished(); ++frame) Engine::Runtime::Step();
    const std::size_t rooms = run->Result().rooms.size();
    std::string problem;
    if (run->IsFinished() || rooms == 0) problem = "the level did not start a room";

    std::vector<double> wall;
    std::vector<double> cpu;
    wall.reserve(kFrames);
    cpu.reserve(kFrames);
    for (auto _ : state) {
        if (!problem.empty()) break;
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = ThreadCpuMs();
        Engine::Runtime::Step();
        cpu.push_back(ThreadCpuMs() - cpuBegin);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    if (problem.empty() && (run->IsFinished() || Engine::Application::QuitRequested()))
        problem = "the level ended inside the measured frames";
    else if (problem.empty() && run->Result().rooms.size() != rooms)
        problem = "the room changed inside the measured frames (room " + std::to_string(rooms) + " -> " +
                  std::to_string(run->Result().rooms.size()) + ")";

    // The timer stopped with the loop: the teardown is not measured.
    run.reset();
    BrimTest::ResetGameSingletons();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    state.counters["median_ms"] = Median(wall);
    state.counters["median_cpu_ms"] = Median(cpu);
    state.counters["worst_ms"] = *std::max_element(wall.begin(), wall.end());
    state.counters["worst_cpu_ms"] = *std::max_element(cpu.begin(), cpu.end());
    state.counters["room"] = static_cast<double>(rooms);
}

} // namespace

// The kit's first plain location (after the tutorial's), in its first room.
BENCHMARK(BM_LevelFrameInOneRoom)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
