// Frame loop, transform and instantiate costs of the engine core.
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Debug.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

using namespace Engine;

namespace {

// Times the engine core's frequent operations: stepping a frame, working out a world position
// through parents, copying an object tree, and finding components by class or interface. Each
// benchmark opens an EngineScope, fills its scene untimed, then repeats one operation in the timed
// loop. The small components are the load: some give the frame or the copy work to do, the others
// set how often a lookup hits. The lookup benchmarks share one way of filling the scene, so their
// figures can be compared.
struct Spinner : MonoBehaviour {
    float angle = 0;
    void Update() override { angle += 1.0f; }
    BRIM_FIELDS(angle)
};

struct Payload : MonoBehaviour {
    int value = 3;
    Handle<Transform> link;
    BRIM_FIELDS(value, link)
};

struct IDamageable {
    virtual ~IDamageable() = default;
    virtual int Health() const = 0;
};
struct Prop : MonoBehaviour {};
// The interface is a separate base beside MonoBehaviour, so pointers to the two bases of one enemy
// differ, and a lookup by interface needs a real conversion between them.
struct Enemy : IDamageable, MonoBehaviour {
    int Health() const override { return 3; }
};
struct Marker : MonoBehaviour {};

using BrimBench::EngineScope;

void BM_FrameWith10000UpdatingObjects(benchmark::State& state)
{
    EngineScope scope;
    for (int i = 0; i < 10000; ++i) GameObject::Create("o")->AddComponent<Spinner>();
    // The first frame runs untimed, keeping any one-time work for the new components out of the
    // figure.
    Runtime::Step(1.0 / 60.0);
    for (auto _ : state) Runtime::Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10000UpdatingObjects)->Unit(benchmark::kMicrosecond);

void BM_WorldPositionOfSixDeepHierarchy(benchmark::State& state)
{
    EngineScope scope;
    Transform* parent = nullptr;
    Transform* root = nullptr;
    // Each level sits 1 along x from its parent and adds a turn of 15 degrees about y, so the
    // leaf's answer depends on the whole chain: level 1's offset is turned by 15 degrees, the
    // leaf's by 75.
    for (int depth = 0; depth < 6; ++depth) {
        Transform* t = GameObject::Create("level")->GetTransform();
        if (parent) t->SetParent(parent, false);
        else root = t;
        t->SetLocalPosition({1, 0, 0});
        t->SetLocalRotation(Quaternion::Euler(0, 15, 0));
        parent = t;
    }
    Transform* leaf = parent;
    float x = 0;
    for (auto _ : state) {
        // Moving the root invalidates the chain, as a moving squad does every frame.
        root->SetLocalPosition({x += 0.001f, 0, 0});
        benchmark::DoNotOptimize(leaf->Position());
    }
}
BENCHMARK(BM_WorldPositionOfSixDeepHierarchy);

void BM_Instantiate50ObjectPrefab(benchmark::State& state)
{
    EngineScope scope;
    GameObject* root = GameObject::Create("template", SceneManager::AssetScene());
    std::vector<Transform*> all{root->GetTransform()};
    for (int i = 1; i < 50; ++i) {
        GameObject* go = GameObject::Create("part", SceneManager::AssetScene());
        // i / 3 is less than i from 1 on, so the parent is already in the list. Parts 1 and 2 hang
        // under the root, 3 to 5 under part 1, and part 49 under 16, four levels below the root.
        go->GetTransform()->SetParent(all[static_cast<std::size_t>(i / 3)], false);
        auto* p = go->AddComponent<Payload>();
        p->link = root->GetTransform();
        all.push_back(go->GetTransform());
    }
    for (auto _ : state) {
        GameObject* copy = Instantiate(root);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // Destroyed off the clock, so copies don't pile up and only the copying is measured.
        DestroyImmediate(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate50ObjectPrefab)->Unit(benchmark::kMicrosecond);

// A scene of range(0) objects, each with a transform and a prop; every tenth carries an
// enemy (found through its interface), one in a hundred a marker, half of them under a
// parent.
void FillLookupScene(int count)
{
    Transform* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("o");
        go->AddComponent<Prop>();
        if (i % 10 == 0) go->AddComponent<Enemy>();
        if (i % 100 == 0) go->AddComponent<Marker>();
        // Index 0 is even, so parent is set before the first odd object needs it, and each odd
        // object hangs under the one before. Multiples of 10 and 100 are even, so enemies and
        // markers sit on the roots: 10000 objects give 5000 roots, 1000 enemies and 100 markers.
        if (i % 2 == 0) parent = go->GetTransform();
        else go->GetTransform()->SetParent(parent, false);
    }
}

// One type that one object in a hundred carries.
void BM_FindObjectsOfTypeOfARareType(benchmark::State& state)
{
    EngineScope scope;
    FillLookupScene(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(FindObjectsOfType<Marker>());
}
BENCHMARK(BM_FindObjectsOfTypeOfARareType)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// An interface that one object in ten carries.
void BM_FindObjectsOfTypeOfAnInterface(benchmark::State& state)
{
    EngineScope scope;
    FillLookupScene(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(FindObjectsOfType<IDamageable>());
}
BENCHMARK(BM_FindObjectsOfTypeOfAnInterface)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// GetComponent of a class and of an interface on every object (items: objects asked).
void BM_GetComponentOnEveryObject(benchmark::State& state)
{
    EngineScope scope;
    FillLookupScene(static_cast<int>(state.range(0)));
    // Listed once before the loop, so only the component lookups are timed.
    const std::vector<GameObject*> all = GameObject::AllLive();
    for (auto _ : state) {
        int found = 0;
        for (GameObject* go : all) {
            found += go->GetComponent<Prop>() != nullptr;
            // Misses on nine filled objects in ten, so this mostly times the cost of finding
            // nothing.
            found += go->GetComponent<IDamageable>() != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_GetComponentOnEveryObject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
