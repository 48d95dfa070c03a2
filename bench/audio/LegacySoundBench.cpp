// The older sounds manager's per-frame work with twenty playing sound objects: the
// manager's listener tracking and clock, then each object's update and late update, which
// must not allocate. The benchmark checks its own scene (twenty objects still playing,
// none returned to the pool) and fails rather than report a figure of another one.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "framework/pools/ObjectPoolController.h"
#include "modules/audio/SoundsManager.h"

#include "bench/support/BenchEngine.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Modules::Audio::Legacy;

namespace {

constexpr int kObjects = 20;

// The engine member comes first, so it is set up before anything here is created and, as members
// go after the destructor's body, still exists when that body resets the manager. The pointers in
// objects own nothing.
struct LegacyScene {
    BrimBench::EngineScope engine{"legacy-sound-bench"};
    SoundsManager* manager = nullptr;
    std::vector<SoundObject*> objects;

    LegacyScene()
    {
        SoundsManager::ResetForTests();
        Engine::GameObject::Create("Listener")->AddComponent<Engine::AudioListener>();
        Engine::GameObject* templates = Engine::GameObject::Create("Templates");
        templates->SetActive(false);
        Engine::GameObject* single = Engine::GameObject::Create("SingleTemplate");
        single->GetTransform()->SetParent(templates->GetTransform(), false);
        auto* source = single->AddComponent<Engine::AudioSource>();
        source->playOnAwake = false;
        single->AddComponent<SingleSoundObject>()->source = source;
        single->AddComponent<Corvel::PoolObjectMarker>();
        manager = Engine::GameObject::Create("SoundsManager")->AddComponent<SoundsManager>();
        manager->SimpleSoundTemplate = single->GetComponent<SingleSoundObject>();

        auto master = std::make_shared<SoundsCategory>(manager);
        master->Name = "Master";
        auto effects = std::make_shared<SoundsCategory>(manager);
        effects->Name = "Effects";
        effects->parentCategoryName = "Master";
        auto item = std::make_shared<SoundItem>();
        item->Name = "loop";
        // All twenty plays are asked for with no frame between them, so no minimum gap may apply.
        item->MinTimeBetweenPlays = 0.0f;
        item->Loop = SoundLoopMode::LoopSubitem;
        auto sub = std::make_shared<SoundSubItem>();
        // 44100 * 600 samples at 44100 Hz make 600 seconds.
        sub->clip = Engine::AudioClip::Create("loop", 44100 * 600, 1, 44100);
        item->subItems.push_back(sub);
        effects->AudioItems.push_back(item);
        manager->AudioCategories = {master, effects};
        Engine::Runtime::Step();
        // A play that returns null is left out, which makes the list shorter than kObjects and
        // Intact() false.
        for (int i = 0; i < kObjects; ++i)
            if (SoundObject* o = SoundsManager::Play("loop")) objects.push_back(o);
        for (int i = 0; i < 3; ++i) Engine::Runtime::Step(); // warm
    }
    ~LegacyScene() { SoundsManager::ResetForTests(); }

    // The list is filled once, so its size shows only that every play succeeded; the manager's own
    // count tells whether the objects are still playing.
    bool Intact() const
    {
        return objects.size() == kObjects &&
               SoundsManager::GetPlayingAudioObjects("loop", false).size() == static_cast<std::size_t>(kObjects);
    }
    // Calls the components directly instead of stepping the engine, which keeps the rest of a
    // frame out of the figure. Every object is updated before the first late update.
    void Frame() const
    {
        manager->Update();
        for (SoundObject* o : objects) o->Update();
        for (SoundObject* o : objects) o->LateUpdate();
    }
};

void BM_LegacyManagerAndTwentyObjectsPerFrame(benchmark::State& state)
{
    LegacyScene scene;
    if (!scene.Intact()) {
        state.SkipWithError("the scene does not hold twenty playing sound objects");
        return;
    }
    // One frame outside the count, so that what only a first call allocates is not charged to the
    // loop.
    scene.Frame();
    const long before = AllocationCount();
    for (auto _ : state) scene.Frame();
    const long allocations = AllocationCount() - before;
    // The counter is an average, so 5 allocations in 1000 iterations show as 0.005; the check
    // below uses the total and fails on a single one.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // Checked first, since an allocation count means little once the scene has changed.
    if (!scene.Intact()) state.SkipWithError("a sound object ended during the run");
    else if (allocations != 0) state.SkipWithError("the per-frame work allocated");
}
BENCHMARK(BM_LegacyManagerAndTwentyObjectsPerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
