// The streaming clip buffer of the older sound module: a cache hit (a streaming object's
// request for a clip already loaded) and the unloading pass over a hundred cached clips,
// which runs inside a frame. Each benchmark checks its own scene (the hit answers with the
// cached clip; the pass finds a hundred clips and unloads the amount asked) and fails
// rather than report a figure of another one.
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "modules/audio/SoundsManager.h"
#include "modules/audio/StreamingAudioBuffer.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Modules::Audio::Legacy;

namespace {

constexpr int kClips = 100;
// Each clip counts 1 MB; a pass frees just over 5.
constexpr float kClipSize = 1.0f;
constexpr std::size_t kUnloadedPerPass = 6;

struct BufferScene {
    BrimBench::EngineScope engine{"legacy-streaming-bench"};
    StreamingAudioBuffer* buffer = nullptr;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<Engine::AudioClip>> clips;

    BufferScene()
    {
        SoundsManager::ResetForTests();
        ZuSoundsSettings::ResetInstanceForTests();
        auto settings = ZuSoundsSettings::Instance();
        settings->maxBufferSize = 1000.0f;
        settings->clipsSizeToUnload = 5.0f;
        settings->delayToUnloadClip = 0.0f;
        auto* manager = Engine::GameObject::Create("SoundsManager")->AddComponent<SoundsManager>();
        buffer = manager->StreamingBuffer();
        for (int i = 0; i < kClips; ++i) {
            names.push_back("Clip" + std::to_string(i));
            clips.push_back(Engine::AudioClip::Create(names.back(), 44100, 1, 44100));
        }
        Refill();
        Engine::Runtime::Step();
    }
    ~BufferScene()
    {
        SoundsManager::ResetForTests();
        ZuSoundsSettings::ResetInstanceForTests();
    }

    void Refill()
    {
        for (int i = 0; i < kClips; ++i)
            if (!buffer->CachedClips().count(names[i])) buffer->InsertForTests(names[i], clips[i], kClipSize);
    }
};

void BM_LegacyStreamingCacheHit(benchmark::State& state)
{
    BufferScene scene;
    const std::string& name = scene.names[42];
    const Engine::AudioClip* expected = scene.clips[42].get();
    const Engine::AudioClip* answered = nullptr;
    for (auto _ : state) {
        scene.buffer->LoadClip(name, "Assets/StreamingAssets/Sounds/Clip42.ogg", false,
                               [&answered](std::shared_ptr<Engine::AudioClip> clip) { answered = clip.get(); });
        benchmark::DoNotOptimize(answered);
    }
    if (answered != expected) state.SkipWithError("the hit did not answer with the cached clip");
    else if (!scene.buffer->LoadingClips().empty()) state.SkipWithError("a hit started a load");
}
BENCHMARK(BM_LegacyStreamingCacheHit)->Unit(benchmark::kNanosecond);

void BM_LegacyStreamingUnloadPassOverAHundredClips(benchmark::State& state)
{
    BufferScene scene;
    bool intact = true;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Refill();
        Engine::Runtime::Step(); // the unloaded clips of the last pass go
        intact = intact && scene.buffer->CachedClips().size() == static_cast<std::size_t>(kClips);
        state.ResumeTiming();
        scene.buffer->UnloadAssets();
        state.PauseTiming();
        intact = intact && scene.buffer->CachedClips().size() == kClips - kUnloadedPerPass;
        state.ResumeTiming();
    }
    if (!intact) state.SkipWithError("a pass did not find a hundred clips or did not unload six");
}
BENCHMARK(BM_LegacyStreamingUnloadPassOverAHundredClips)->Unit(benchmark::kMicrosecond);

} // namespace
