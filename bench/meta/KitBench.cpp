// A screen's show transition over ten dynamic elements of three tweens each: the cost of
// starting it, and the per-frame tween step of its thirty tweens. The "allocs" counter is
// heap allocations per iteration; the step must stay at 0.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"
#include "meta/kit/DynamicElement.h"
#include "meta/kit/DynamicElementsSequence.h"

#include "bench/support/BenchEngine.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Engine;
using namespace Modules::Quillon;

namespace {

constexpr int kElements = 10;
constexpr int kTweensPerElement = 3;
constexpr float kFrame = 1.0f / 60.0f;

struct EngineScope : BrimBench::EngineScope {
    // The game's capacity, so the pools are warm.
    EngineScope() : BrimBench::EngineScope("bench-meta-kit") { Tweens::SetTweensCapacity(1500, 1500); }
};

Modules::Quillon::TweenSettings Setting(Transform* target, TweenType type, JoinType join, const Vector3& value)
{
    Modules::Quillon::TweenSettings s;
    s.target = target;
    s.type = type;
    s.joinType = join;
    s.duration = 0.4f;
    s.delay = 0.05f;
    s.ease = Ease::OutBack;
    s.vectorValue = value;
    return s;
}

// A screen whose show list holds ten elements, each moving, scaling and turning its own
// object; `loops` per entry.
DynamicElementsSequence* MakeScreen(int loops)
{
    GameObject* screen = GameObject::Create("Screen");
    screen->SetActive(false);
    auto* sequence = screen->AddComponent<DynamicElementsSequence>();
    sequence->canPlayIdleDynamic = false;
    for (int i = 0; i < kElements; ++i) {
        Transform* target = GameObject::Create("Item" + std::to_string(i))->GetTransform();
        auto* element = GameObject::Create("Element" + std::to_string(i))->AddComponent<DynamicElement>();
        element->animationsSettings = {Setting(target, TweenType::Move, JoinType::Append, {0, -600, 0}),
                                       Setting(target, TweenType::Scale, JoinType::Join, {0.2f, 0.2f, 0.2f}),
                                       Setting(target, TweenType::Rotate, JoinType::Append, {0, 0, 30})};
        sequence->showDynamicElementDelays.push_back({element, 0.03f * static_cast<float>(i), loops});
    }
    screen->SetActive(true);
    return sequence;
}

// Every element plays one sequence of its three tweens.
bool SceneHolds(const DynamicElementsSequence& screen)
{
    for (const auto& entry : screen.showDynamicElementDelays) {
        const DynamicElement* element = entry.animationTween.Get();
        if (!element || !element->TweensSequence() || !element->TweensSequence()->IsActive() ||
            element->TweensSequence()->ItemCount() != kTweensPerElement)
            return false;
    }
    return true;
}

void BM_ShowTransitionOfTenElementsStart(benchmark::State& state)
{
    EngineScope scope;
    DynamicElementsSequence* screen = MakeScreen(1);
    screen->PlayShowTransition();
    // Ten sequences and the delayed announcement.
    if (!SceneHolds(*screen) || Tweens::TotalActiveTweens() != kElements + 1) {
        state.SkipWithError("the show did not start ten sequences of three tweens");
        return;
    }
    // Each show starts on a screen at rest: the last one's tweens are killed and swept out
    // of the running list (the step does that) outside the timing.
    auto rest = [] {
        Tweens::KillAll();
        Tweens::Step(0.0f, 0.0f);
    };
    rest();
    for (auto _ : state) {
        screen->PlayShowTransition();
        state.PauseTiming();
        rest();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kElements * kTweensPerElement);
}
BENCHMARK(BM_ShowTransitionOfTenElementsStart)->Unit(benchmark::kMicrosecond);

void BM_StepOfThirtyShowTweens(benchmark::State& state)
{
    EngineScope scope;
    DynamicElementsSequence* screen = MakeScreen(-1);
    screen->PlayShowTransition();
    // Past the starts and the announcement: the endless sequences alone are left.
    for (int i = 0; i < 60; ++i) Tweens::Step(kFrame, kFrame);
    if (!SceneHolds(*screen) || Tweens::TotalActiveTweens() != kElements) {
        state.SkipWithError("the show's sequences are not running");
        return;
    }
    const long before = AllocationCount();
    for (auto _ : state) Tweens::Step(kFrame, kFrame);
    const long allocs = AllocationCount() - before;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kElements * kTweensPerElement);
    if (!SceneHolds(*screen)) state.SkipWithError("the show's sequences stopped while measured");
    else if (allocs != 0) state.SkipWithError("the tween step allocated");
}
BENCHMARK(BM_StepOfThirtyShowTweens)->Unit(benchmark::kMicrosecond);

} // namespace
