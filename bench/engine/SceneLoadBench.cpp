// Loading and unloading a scene from content: the cost per root must stay flat as scenes grow.
#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Debug.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Engine;

namespace {

namespace fs = std::filesystem;

// A content folder holding "Scenes/Flat<n>.json" with n plain root objects and an empty scene.
std::string WriteScenes(int roots)
{
    const fs::path dir = fs::temp_directory_path() / ("brim-bench-scenes-" + std::to_string(roots));
    fs::create_directories(dir / "Scenes");
    std::ofstream flat(dir / "Scenes" / ("Flat" + std::to_string(roots) + ".json"));
    flat << "{\"$type\": \"Scene\", \"objects\": [";
    for (int i = 0; i < roots; ++i) flat << (i ? "," : "") << "{\"name\": \"o" << i << "\", \"position\": [" << i << ", 0, 0]}";
    flat << "]}";
    std::ofstream(dir / "Scenes" / "Empty.json") << "{\"$type\": \"Scene\", \"objects\": []}";
    return dir.string();
}

void BM_LoadAndUnloadFlatScene(benchmark::State& state)
{
    const int roots = static_cast<int>(state.range(0));
    Debug::SetConsoleEnabled(false);
    RuntimeConfig config;
    config.contentDir = WriteScenes(roots);
    config.persistentDataDir = (fs::temp_directory_path() / "brim-bench-scenes-data").string();
    Runtime::Initialize(config);
    const std::string name = "Flat" + std::to_string(roots);
    for (auto _ : state) {
        Scene* scene = SceneManager::LoadScene(name);
        if (!scene || scene->RootCount() != roots) state.SkipWithError("the scene did not load");
        // Loading the empty scene alone unloads the big one.
        SceneManager::LoadScene("Empty");
    }
    Runtime::Shutdown();
    fs::remove_all(config.contentDir);
    state.SetItemsProcessed(state.iterations() * roots);
    state.SetComplexityN(roots);
}
BENCHMARK(BM_LoadAndUnloadFlatScene)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
