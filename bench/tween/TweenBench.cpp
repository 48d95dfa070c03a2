// One frame of 1 000 live tweens, by kind, and the cost of making tweens. The "allocs"
// counter is heap allocations per iteration: running tweens must stay at 0.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

#include "bench/support/BenchEngine.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

using namespace Engine;
namespace TT = Engine::TransformTweens;

namespace {

constexpr int kTweens = 1000;
constexpr float kFrame = 1.0f / 60.0f;

// The game's capacity, so the pools are warm.
struct EngineScope : BrimBench::EngineScope {
    EngineScope() { Tweens::SetTweensCapacity(1500, 1500); }
};

// Runs the timed loop and reports allocations per iteration.
template <class Fn>
void Measure(benchmark::State& state, Fn&& step)
{
    step();  // first step: start values are read
    const long before = AllocationCount();
    for (auto _ : state) step();
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kTweens);
}

void BM_Step1000ValueTweens(benchmark::State& state)
{
    EngineScope scope;
    std::vector<float> values(kTweens);
    for (auto& v : values)
        Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)->SetLoops(-1, LoopType::Yoyo);
    Measure(state, [] { Tweens::Step(kFrame, kFrame); });
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_Step1000ValueTweens)->Unit(benchmark::kMicrosecond);

// A frame of a battle's tween load: 1 000 kept tweens at rest (paused, or complete with
// auto-kill off, as the replayed hit shakes of a crowd are) and 1 000 / 10 playing ones.
// The step visits only the playing ones, so the frame costs what they cost.
void BM_Step100AmongSleeping1000(benchmark::State& state)
{
    EngineScope scope;
    std::vector<float> values(kTweens + kTweens / 10);
    std::vector<TweenPtr> kept;
    for (int i = 0; i < kTweens + kTweens / 10; ++i) {
        float& v = values[static_cast<std::size_t>(i)];
        auto tween = Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)->SetAutoKill(false);
        if (i % 11 == 10) tween->SetLoops(-1, LoopType::Yoyo);
        else if (i % 2 == 0) tween->Pause();
        else tween->Complete();
        kept.push_back(tween);
    }
    Measure(state, [] { Tweens::Step(kFrame, kFrame); });
    state.SetItemsProcessed(state.iterations() * (kTweens / 10));
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_Step100AmongSleeping1000)->Unit(benchmark::kMicrosecond);

void BM_Step1000TransformTweens(benchmark::State& state)
{
    EngineScope scope;
    for (int i = 0; i < kTweens; ++i) {
        Transform* t = GameObject::Create("mover")->GetTransform();
        switch (i % 4) {
        case 0: TT::Move(t, {1, 2, 3}, 1.0f)->SetLoops(-1, LoopType::Yoyo); break;
        case 1: TT::LocalMoveY(t, 2.0f, 1.0f)->SetLoops(-1, LoopType::Yoyo); break;
        case 2: TT::Rotate(t, {0, 180, 0}, 1.0f)->SetLoops(-1, LoopType::Yoyo); break;
        default: TT::ShakeScale(t, 1.0f)->SetLoops(-1); break;
        }
    }
    Measure(state, [] { Tweens::Step(kFrame, kFrame); });
}
BENCHMARK(BM_Step1000TransformTweens)->Unit(benchmark::kMicrosecond);

// 250 sequences of a move, a callback and a joined scale, each with 2 children: 1 000 tweens
// counting the sequences.
void BM_Step1000TweensInSequences(benchmark::State& state)
{
    EngineScope scope;
    for (int i = 0; i < kTweens / 4; ++i) {
        Transform* t = GameObject::Create("mover")->GetTransform();
        auto sequence = Tweens::Sequence();
        sequence->Append(TT::LocalMove(t, {0, 1, 0}, 0.5f))
            ->AppendCallback([] {})
            ->Join(TT::Scale(t, 1.5f, 0.25f))
            ->Append(TT::LocalMove(t, {0, 0, 0}, 0.5f));
        sequence->SetLoops(-1, LoopType::Restart);
    }
    Measure(state, [] { Tweens::Step(kFrame, kFrame); });
}
BENCHMARK(BM_Step1000TweensInSequences)->Unit(benchmark::kMicrosecond);

// The whole frame loop with 1 000 value tweens: what the game pays per frame for them.
void BM_FrameWith1000Tweens(benchmark::State& state)
{
    EngineScope scope;
    std::vector<float> values(kTweens);
    for (auto& v : values)
        Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)->SetLoops(-1, LoopType::Yoyo);
    Measure(state, [] { Runtime::Step(kFrame); });
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_FrameWith1000Tweens)->Unit(benchmark::kMicrosecond);

// Making and finishing tweens: 1 000 delayed calls made, then one step that completes them.
void BM_Make1000DelayedCalls(benchmark::State& state)
{
    EngineScope scope;
    int calls = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) Tweens::DelayedCall(0.0f, [&calls] { ++calls; });
        Tweens::Step(kFrame, kFrame);
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_Make1000DelayedCalls)->Unit(benchmark::kMicrosecond);

} // namespace
