// Room build and bake: each map of the content kit read, laid out with the Forest theme
// and its navigation mesh baked, as the rooms manager does on every exit.
// Target: under 8 ms a room in a release build (half a 60 fps frame). The rooms manager
// bakes the next room's mesh ahead on a worker, so the exit frame's share is the build
// with the prepared mesh taken (BM_BuildRoomPrepared: the prediction and the worker's bake
// are not timed). BM_BuildAndBakeRoom is the build without a prepared mesh (a level's first
// room): the predicted geometry is split into tiles on the building thread and the shared
// workers bake them while the blocks are placed; the build then bakes the tiles no worker
// has begun, and copies of those a worker has not finished within about two tiles' time.
// Measured in one run (release, a machine shared with other builds, medians of 5), before
// and after the tiles and the bake started ahead of the blocks: BM_BuildAndBakeRoom 0.32-0.75
// of what it was (6.2-16.9 ms -> 3.3-7.7 ms); BM_BuildRoomPrepared unchanged within the
// noise (0.56-1.13). With the first step on the building thread (3 alternating runs each,
// load average 13-17 on 15 cores): medians of BM_BuildAndBakeRoom 3.5-8.0 ms wall where they
// were 3.0-7.1, the worst run 8.6 ms as before, main-thread CPU up 1-2.7 ms (the building
// thread bakes the tiles the workers have not begun instead of waiting for them). What is
// left is the tiles' own work: about 1.1 ms of CPU a tile on a busy machine, a dozen tiles
// in the largest rooms.
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshPrebake.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/level/builder/BlockyLevel.h"
#include "game/level/map/BlockyLevelData.h"
#include "game/services/data/DataHub.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

using namespace Brimrock::Level;

namespace {

// A level object with a surface on the level template's layers.
Engine::NavMeshSurface* NewLevelSurface()
{
    auto* templateSurface = Engine::Resources::Load<Engine::NavMeshSurface>("Prefabs/Levels/Level");
    Engine::GameObject* level = Engine::GameObject::Create("Level");
    auto* surface = level->AddComponent<Engine::NavMeshSurface>();
    if (templateSurface) surface->layerMask = templateSurface->layerMask;
    return surface;
}

void BM_BuildAndBakeRoom(benchmark::State& state, const std::string& mapPath)
{
    BrimBench::EngineScope scope("rooms");
    Brimrock::Data::DataHub::ResetForTests();
    Engine::NavMeshSurface* surface = NewLevelSurface();
    Engine::GameObject* level = surface->GetGameObject();
    BlockyLevel builder(std::make_shared<Engine::ReactiveProperty<bool>>(false));
    std::size_t blocks = 0;
    for (auto _ : state) {
        auto map = std::make_shared<BlockyLevelData>(mapPath);
        if (!builder.BuildRoom(map, "Forest", level, surface)) state.SkipWithError("the bake came out empty");
        state.PauseTiming();
        blocks = builder.Container() ? static_cast<std::size_t>(builder.Container()->ChildCount()) : 0;
        Engine::Runtime::Step(1.0f / 60); // the previous room's objects go at the end of the frame
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(blocks);
    state.counters["polygons"] = surface->PolygonCount();
    builder.Dispose();
    Brimrock::Data::DataHub::ResetForTests();
}

void BM_BuildRoomPrepared(benchmark::State& state, const std::string& mapPath)
{
    BrimBench::EngineScope scope("rooms");
    Brimrock::Data::DataHub::ResetForTests();
    Engine::NavMeshSurface* surface = NewLevelSurface();
    Engine::GameObject* level = surface->GetGameObject();
    BlockyLevel builder(std::make_shared<Engine::ReactiveProperty<bool>>(false));
    builder.BuildRoom(std::make_shared<BlockyLevelData>(mapPath), "Forest", level, surface);
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Runtime::Step(1.0f / 60);
        Engine::NavMeshGeometry geometry = surface->NewGeometry();
        if (!builder.PredictRoomGeometry(std::make_shared<BlockyLevelData>(mapPath), "Forest", geometry))
            state.SkipWithError("the room's geometry could not be predicted");
        auto prebake = Engine::NavMeshPrebake::Start(std::move(geometry), *surface);
        while (!prebake->IsDone()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
        auto map = std::make_shared<BlockyLevelData>(mapPath);
        if (!builder.BuildRoom(map, "Forest", level, surface, {prebake})) state.SkipWithError("the bake came out empty");
        if (!surface->LastBakePrepared()) state.SkipWithError("the prepared mesh was not taken");
    }
    builder.Dispose();
    Brimrock::Data::DataHub::ResetForTests();
}

// One benchmark per map file of the kit, found on disk before the engine starts.
const bool g_registered = [] {
    std::vector<std::string> maps;
#ifdef BRIM_CONTENT_DIR_DEFAULT
    const std::filesystem::path resources = std::filesystem::path(BRIM_CONTENT_DIR_DEFAULT) / "Resources";
    for (const char* folder : {"Data/RoomsData/Maps", "Data/RoomsData/SpecialMaps"}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(resources / folder, ec))
            if (entry.path().extension() == ".json")
                maps.push_back(std::string(folder) + "/" + entry.path().stem().string());
    }
#endif
    std::sort(maps.begin(), maps.end());
    for (const std::string& path : maps)
        benchmark::RegisterBenchmark(("BM_BuildAndBakeRoom/" + path).c_str(), BM_BuildAndBakeRoom, path)
            ->Unit(benchmark::kMillisecond);
    for (const std::string& path : maps)
        benchmark::RegisterBenchmark(("BM_BuildRoomPrepared/" + path).c_str(), BM_BuildRoomPrepared, path)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
