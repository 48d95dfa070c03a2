// The sound manager's per-frame pass over ten active sounds (none finishing), which must
// not allocate, and a keyed play from the instance template. Each benchmark checks its own
// scene and fails rather than report a figure of another one.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "framework/common/SingletonComponent.h"
#include "modules/audio/SoundManager.h"

#include "bench/support/BenchEngine.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>

using Modules::Audio::AudioSourceWrapper;
using Modules::Audio::SoundConfig;
using Modules::Audio::SoundManager;

namespace {

constexpr int kActive = 10;

// A manager with an instance template and one long sound under "hit".
struct SoundScene {
    // Declared first, so the engine exists before the constructor's body creates objects and until
    // the destructor's body has reset the singleton.
    BrimBench::EngineScope engine{"sound-bench"};
    SoundManager* manager = nullptr;

    SoundScene()
    {
        Corvel::AutoSingleton<SoundManager>::ResetForTests();
        manager = Engine::GameObject::Create("Sounds")->AddComponent<SoundManager>();
        Engine::GameObject* templates = Engine::GameObject::Create("Templates");
        // The template hangs under an inactive parent before it gets its components, so it is not
        // itself active in the scene.
        templates->SetActive(false);
        Engine::GameObject* instance = Engine::GameObject::Create("Instance");
        instance->GetTransform()->SetParent(templates->GetTransform(), false);
        auto* source = instance->AddComponent<Engine::AudioSource>();
        source->playOnAwake = false;
        instance->AddComponent<AudioSourceWrapper>()->source = source;
        manager->audioSourceWrapperTemplate = instance;
        auto config = std::make_shared<SoundConfig>();
        // 600 seconds of sound, so none reaches its end by itself during a run.
        config->clip = Engine::AudioClip::Create("hit", 44100 * 600, 1, 44100);
        manager->AddSound("hit", config, false, -1);
    }
    ~SoundScene() { Corvel::AutoSingleton<SoundManager>::ResetForTests(); }
};

void BM_PassOverTenActiveSounds(benchmark::State& state)
{
    SoundScene scene;
    for (int i = 0; i < kActive; ++i) {
        // The cast gives null when the play made no sound or one of another type; its time is then
        // left alone, and the count below decides whether the scene holds.
        auto* sound = dynamic_cast<AudioSourceWrapper*>(scene.manager->Play("hit", nullptr));
        if (sound) sound->Source()->SetTime(1.0f); // under way, far from its end
    }
    for (int i = 0; i < 3; ++i) scene.manager->ReapSounds(); // warm
    if (scene.manager->ActiveSounds().size() != kActive) {
        state.SkipWithError("the scene does not hold ten active sounds");
        return;
    }
    // Read after the warm passes, so only what the timed loop allocates is in the difference.
    const long before = AllocationCount();
    for (auto _ : state) scene.manager->ReapSounds();
    const long allocations = AllocationCount() - before;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (scene.manager->ActiveSounds().size() != kActive) state.SkipWithError("a sound ended during the pass");
    else if (allocations != 0) state.SkipWithError("the pass allocated");
}
BENCHMARK(BM_PassOverTenActiveSounds)->Unit(benchmark::kMicrosecond);

// Each iteration times a batch of ten plays, then clears them with the clock paused, so every
// batch starts from no active sounds.
void BM_KeyedPlayFromTheTemplate(benchmark::State& state)
{
    SoundScene scene;
    // Far above the ten sounds of a batch, so the limit does not come into play.
    scene.manager->maxSoundsCount = 1000;
    constexpr int kBatch = 10;
    long long plays = 0;
    bool wrong = false;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(scene.manager->Play("hit", nullptr));
        plays += kBatch;
        state.PauseTiming();
        // Once true, this stays true, so one bad batch fails the whole run. Sounds left over from
        // the batch before would also show here, as a count above ten.
        wrong = wrong || scene.manager->ActiveSounds().size() != kBatch;
        // Stopping comes before reaping, so that the pass finds the sounds ended and takes them
        // off the active list.
        scene.manager->StopAll();
        scene.manager->ReapSounds();
        state.ResumeTiming();
    }
    if (wrong) state.SkipWithError("a play did not make an active sound");
    // Seconds per play.
    state.counters["per_play"] =
        benchmark::Counter(static_cast<double>(plays), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The time column is for a whole batch: 20 microseconds there means 2 per play, which per_play
// gives in seconds as 0.000002.
BENCHMARK(BM_KeyedPlayFromTheTemplate)->Unit(benchmark::kMicrosecond);

} // namespace
