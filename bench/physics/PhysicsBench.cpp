// Costs of the physics module: sphere casts in a furnished room and physics steps with
// the bodies of a busy room.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

using namespace Engine;

namespace {

using BrimBench::EngineScope;

GameObject* Place(const char* name, const Vector3& position)
{
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    return go;
}

// A 16 x 10 room: floor, four walls and static blocks, balls and pillars, `count`
// colliders in all.
void FurnishRoom(int count)
{
    Place("Floor", {8, -0.5f, 5})->AddComponent<BoxCollider>()->SetSize({16, 1, 10});
    Place("WallN", {8, 1, 10.5f})->AddComponent<BoxCollider>()->SetSize({16, 2, 1});
    Place("WallS", {8, 1, -0.5f})->AddComponent<BoxCollider>()->SetSize({16, 2, 1});
    Place("WallW", {-0.5f, 1, 5})->AddComponent<BoxCollider>()->SetSize({1, 2, 10});
    Place("WallE", {16.5f, 1, 5})->AddComponent<BoxCollider>()->SetSize({1, 2, 10});
    for (int i = 5; i < count; ++i) {
        const Vector3 at(Random::Range(1.0f, 15.0f), 0.5f, Random::Range(1.0f, 9.0f));
        GameObject* go = Place("Block", at);
        switch (i % 3) {
        case 0: go->AddComponent<BoxCollider>(); break;
        case 1: go->AddComponent<SphereCollider>(); break;
        default: go->AddComponent<CapsuleCollider>(); break;
        }
    }
}

void BM_SphereCasts300Against100Colliders(benchmark::State& state)
{
    EngineScope scope;
    Physics::autoSyncTransforms = state.range(0) != 0;
    FurnishRoom(100);
    // A few steps settle the broadphase as a running game has it.
    for (int i = 0; i < 10; ++i) Physics::Simulate(0.02f);
    struct Cast {
        Vector3 origin, direction;
        float length;
    };
    std::vector<Cast> casts;
    for (int i = 0; i < 300; ++i) {
        const float angle = Random::Range(0.0f, 360.0f);
        casts.push_back({Vector3(Random::Range(1.0f, 15.0f), 0.5f, Random::Range(1.0f, 9.0f)),
                         Quaternion::Euler(0, angle, 0) * Vector3::forward, Random::Range(0.5f, 4.0f)});
    }
    int hits = 0;
    for (auto _ : state) {
        for (const Cast& c : casts) {
            RaycastHit hit;
            hits += Physics::SphereCast(c.origin, 0.4f, c.direction, hit, c.length) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/batch"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_SphereCasts300Against100Colliders)->Arg(1)->Arg(0)->ArgName("autoSync")->Unit(benchmark::kMicrosecond);

// Character-like bodies: upright capsules that steer somewhere new every step.
std::vector<Rigidbody*> SpawnBodies(int count)
{
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < count; ++i) {
        GameObject* go = Place("Body", {1.0f + (i % 10) * 1.4f, 1.0f, 1.0f + (i / 10) * 1.4f});
        go->AddComponent<CapsuleCollider>()->SetRadius(0.4f);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
        bodies.push_back(rb);
    }
    return bodies;
}

void Steer(const std::vector<Rigidbody*>& bodies)
{
    for (Rigidbody* rb : bodies) {
        const Vector3 v = rb->Velocity();
        rb->SetVelocity({Random::Range(-2.0f, 2.0f), v.y, Random::Range(-2.0f, 2.0f)});
    }
}

void BM_PhysicsStepWith60Bodies(benchmark::State& state)
{
    EngineScope scope;
    FurnishRoom(35); // the room of the navigation bake: walls and 30 blocks
    const auto bodies = SpawnBodies(60);
    for (int i = 0; i < 20; ++i) {
        Steer(bodies);
        Physics::Simulate(0.02f);
    }
    for (auto _ : state) {
        Steer(bodies);
        Physics::Simulate(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_PhysicsStepWith60Bodies)->Unit(benchmark::kMicrosecond);

// The physics share of a busy room's fixed step: 60 character bodies, 30 projectiles
// that carry a trigger on a kinematic body (spears, loot) moved by their transforms, and
// 300 sphere casts of flying projectiles. Projectiles sit on a layer that ignores itself.
void BM_BusyRoomFixedStep(benchmark::State& state)
{
    EngineScope scope;
    FurnishRoom(35);
    const auto bodies = SpawnBodies(60);
    const int projectileLayer = LayerMask::NameToLayer("Projectile");
    Physics::IgnoreLayerCollision(projectileLayer, projectileLayer);
    const int triggerCount = static_cast<int>(state.range(0));
    std::vector<Transform*> carried;
    for (int i = 0; i < triggerCount; ++i) {
        GameObject* go = Place("Spear", {Random::Range(1.0f, 15.0f), 0.8f, Random::Range(1.0f, 9.0f)});
        go->SetLayer(projectileLayer);
        auto* ball = go->AddComponent<SphereCollider>();
        ball->SetRadius(0.2f);
        ball->SetIsTrigger(true);
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        carried.push_back(go->GetTransform());
    }
    struct Flight {
        Vector3 from, direction;
    };
    std::vector<Flight> flights;
    for (int i = 0; i < 300; ++i)
        flights.push_back({Vector3(Random::Range(1.0f, 15.0f), 0.8f, Random::Range(1.0f, 9.0f)),
                           Quaternion::Euler(0, Random::Range(0.0f, 360.0f), 0) * Vector3::forward});
    const int mask = ~(1 << projectileLayer);
    std::int64_t step = 0;
    int hits = 0;
    for (auto _ : state) {
        Steer(bodies);
        const float dx = (step++ % 40 < 20) ? 0.1f : -0.1f;
        for (Transform* t : carried) t->Translate({dx, 0, 0}, Space::World);
        Physics::Simulate(0.02f);
        for (const Flight& f : flights) {
            RaycastHit hit;
            hits += Physics::SphereCast(f.from, 0.4f, f.direction, hit, 0.3f, mask) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BusyRoomFixedStep)->Arg(30)->Arg(300)->ArgName("triggerBodies")->Unit(benchmark::kMicrosecond);

// A crowd pressing on one point, the way a room's enemies close on the squad: `count`
// character bodies (an upright capsule and a box, a sensing sphere on a child) start
// packed closer than they fit, steer toward the middle every step, and are stepped with
// a ray along the crowd from every tenth body. The figure per body should stay flat as
// the crowd grows.
void BM_CrowdStep(benchmark::State& state)
{
    EngineScope scope;
    FurnishRoom(5);
    const int count = static_cast<int>(state.range(0));
    const int sensing = LayerMask::NameToLayer("EnemyRadius");
    const int columns = count <= 60 ? 10 : 20;
    const float spacing = count <= 60 ? 1.0f : 0.5f;
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < count; ++i) {
        GameObject* go = Place("Body", {3.5f + (i % columns) * spacing, 0.0f, 2.0f + (i / columns) * spacing});
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->SetCenter({0, 0.7f, 0});
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.4f);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetCenter({0, 0.4f, 0});
        box->SetSize({0.8f, 0.8f, 1.4f});
        GameObject* radius = GameObject::Create("Radius");
        radius->GetTransform()->SetParent(go->GetTransform(), false);
        radius->SetLayer(sensing);
        auto* sphere = radius->AddComponent<SphereCollider>();
        sphere->SetRadius(1.5f);
        sphere->SetIsTrigger(true);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
        bodies.push_back(rb);
    }
    const Vector3 middle(8, 0, 5);
    auto steer = [&] {
        for (Rigidbody* rb : bodies) {
            Vector3 to = middle - rb->GetTransform()->Position();
            to.y = 0;
            const float length = to.Magnitude();
            rb->SetVelocity(length > 0.1f ? to * (2.0f / length) : Vector3::zero);
        }
    };
    int hits = 0;
    auto rays = [&] {
        for (std::size_t i = 0; i < bodies.size(); i += 10) {
            const Vector3 from = bodies[i]->GetTransform()->Position() + Vector3(0, 0.7f, 0);
            Vector3 to = middle + Vector3(0, 0.7f, 0) - from;
            if (to.SqrMagnitude() < 0.01f) continue;
            RaycastHit hit;
            hits += Physics::Raycast(from, to.Normalized(), hit, 8.0f) ? 1 : 0;
        }
    };
    for (int i = 0; i < 60; ++i) {
        steer();
        Physics::Simulate(1.0f / 60.0f);
        rays();
    }
    for (auto _ : state) {
        steer();
        Physics::Simulate(1.0f / 60.0f);
        rays();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["bodies"] = count;
}
BENCHMARK(BM_CrowdStep)->Arg(30)->Arg(60)->Arg(120)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);

} // namespace
