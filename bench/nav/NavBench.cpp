// Navigation costs: baking a room, one crowd step of a busy room, the crowd step as the
// crowd grows, one path query.
// Targets: a bake under 30 ms, a path query under 50 us.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshModifier.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

using namespace Engine;

namespace {

using BrimBench::EngineScope;

void AddBox(GameObject* parent, const Vector3& center, const Vector3& size, bool walkable)
{
    GameObject* go = GameObject::Create("Block");
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->GetTransform()->SetPosition(center);
    go->AddComponent<BoxCollider>()->SetSize(size);
    if (!walkable) {
        auto* modifier = go->AddComponent<NavMeshModifier>();
        modifier->overrideArea = true;
        modifier->area = NavMesh::GetAreaFromName("Not Walkable");
    }
}

// A 16 by 10 room of 1-unit floor tiles (x 0..16, z 0..10) with 30 one-tile blocks
// marked Not Walkable, placed as a room builder would: one object per tile.
NavMeshSurface* BuildRoom()
{
    GameObject* level = GameObject::Create("Level");
    auto* surface = level->AddComponent<NavMeshSurface>();
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 10; ++z) AddBox(level, {x + 0.5f, -0.5f, z + 0.5f}, {1, 1, 1}, true);
    std::vector<bool> used(160, false);
    // Keep the corners free for the path query.
    used[0] = used[159] = true;
    for (int placed = 0; placed < 30;) {
        const int cell = Random::Range(0, 160);
        if (used[static_cast<std::size_t>(cell)]) continue;
        used[static_cast<std::size_t>(cell)] = true;
        AddBox(level, {cell / 10 + 0.5f, 0.5f, cell % 10 + 0.5f}, {1, 1, 1}, false);
        ++placed;
    }
    return surface;
}

void BM_BakeRoom16x10With30Blocks(benchmark::State& state)
{
    EngineScope scope;
    NavMeshSurface* surface = BuildRoom();
    for (auto _ : state) benchmark::DoNotOptimize(surface->BuildNavMesh());
    state.counters["polygons"] = surface->PolygonCount();
}
BENCHMARK(BM_BakeRoom16x10With30Blocks)->Unit(benchmark::kMillisecond);

// One frame of 60 agents walking to points across the room (new ones on arrival).
void BM_StepSixtyAgents(benchmark::State& state)
{
    EngineScope scope;
    BuildRoom()->BuildNavMesh();
    std::vector<NavMeshAgent*> agents;
    auto randomPoint = [] {
        NavMeshHit hit;
        NavMesh::SamplePosition({Random::Range(0.0f, 16.0f), 0, Random::Range(0.0f, 10.0f)}, hit, 2,
                                NavMesh::AllAreas);
        return hit.position;
    };
    for (int i = 0; i < 60; ++i) {
        GameObject* go = GameObject::Create("Enemy");
        go->GetTransform()->SetPosition(randomPoint());
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->radius = 0.35f;
        agent->SetDestination(randomPoint());
        agents.push_back(agent);
    }
    Runtime::Step(1.0 / 60.0);
    for (auto _ : state) {
        for (NavMeshAgent* agent : agents)
            if (!agent->PathPending() && agent->RemainingDistance() < 0.2f) agent->SetDestination(randomPoint());
        Runtime::Step(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_StepSixtyAgents)->Unit(benchmark::kMicrosecond);

// One frame of a crowd packed half a unit apart chasing five targets that move to a new
// point of a circle round the room every second, the agents asking for the new point at
// once: the growth curve of the crowd step over the agent count, as dense as a room at
// war. Every other agent is one step more important, so priorities mix in every range.
void BM_StepCrowd(benchmark::State& state)
{
    EngineScope scope;
    BuildRoom()->BuildNavMesh();
    const int count = static_cast<int>(state.range(0));
    std::vector<NavMeshAgent*> agents;
    const int columns = 32;
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Enemy");
        go->GetTransform()->SetPosition(
            {0.25f + static_cast<float>(i % columns) * 0.5f, 0, 0.25f + static_cast<float>(i / columns) * 0.5f});
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->radius = 0.35f;
        agent->avoidancePriority = 50 - i % 2;
        agents.push_back(agent);
    }
    int frame = 0;
    auto step = [&] {
        if (frame % 60 == 0)
            for (int i = 0; i < count; ++i) {
                const float angle = static_cast<float>(frame / 60) * 0.7f + static_cast<float>(i % 5) * 1.2566f;
                agents[static_cast<std::size_t>(i)]->SetDestination(
                    {8.0f + 6.0f * std::cos(angle), 0, 5.0f + 3.5f * std::sin(angle)});
            }
        Runtime::Step(1.0 / 60.0);
        ++frame;
    };
    for (int i = 0; i < 120; ++i) step();
    for (auto _ : state) step();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StepCrowd)->Arg(60)->Arg(120)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);

// A path from one corner of the room to the other, round the blocks.
void BM_PathAcrossTheRoom(benchmark::State& state)
{
    EngineScope scope;
    BuildRoom()->BuildNavMesh();
    NavMeshPath path;
    for (auto _ : state) {
        NavMesh::CalculatePath({0.5f, 0, 0.5f}, {15.5f, 0, 9.5f}, NavMesh::AllAreas, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_PathAcrossTheRoom)->Unit(benchmark::kMicrosecond);

} // namespace
