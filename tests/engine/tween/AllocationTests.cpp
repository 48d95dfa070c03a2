// Running tweens must not touch the heap per frame. The test program counts every
// allocation; the count is read only around tween steps.
#include "TweenFixture.h"
#include "tests/support/AllocationCounter.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"

namespace {

using namespace Engine;
using TweenTesting::TweenTest;
namespace TT = Engine::TransformTweens;

TEST_F(TweenTest, SteppingRunningTweensAllocatesNothing)
{
    Tweens::SetTweensCapacity(64, 16);
    std::vector<float> values(16, 0.0f);
    for (auto& v : values) Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)->SetLoops(-1, LoopType::Yoyo);
    Transform* t = GameObject::Create("mover")->GetTransform();
    TT::Move(t, {1, 2, 3}, 1.0f)->SetLoops(-1, LoopType::Incremental);
    TT::ShakeRotation(t, 1.0f)->SetLoops(-1);
    TT::PunchScale(t, {0.1f, 0.1f, 0.1f}, 0.5f)->SetLoops(-1);
    std::string text;
    Tweens::To([&] { return text; }, [&](const std::string& s) { text = s; }, std::string("typewriter"), 1.0f)
        ->SetLoops(-1);
    auto sequence = Tweens::Sequence();
    sequence->Append(TT::LocalRotate(t, {0, 90, 0}, 0.25f))
        ->AppendCallback([] {})
        ->Join(TT::ScaleX(t, 2.0f, 0.25f))
        ->AppendInterval(0.1f);
    sequence->SetLoops(-1, LoopType::Yoyo);
    Tweens::DelayedCall(0.1f, [] {})->SetLoops(-1);

    Tweens::Step(0.05f, 0.05f);  // starts: reads start values, makes shake paths
    const long before = AllocationCount();
    for (int i = 0; i < 100; ++i) Tweens::Step(1.0f / 60.0f, 1.0f / 60.0f);
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 22);
}

TEST_F(TweenTest, ReservedCapacityServesNewTweensFromThePool)
{
    Tweens::SetTweensCapacity(200, 50);
    const long before = AllocationCount();
    for (int i = 0; i < 100; ++i) Tweens::DelayedCall(1.0f, nullptr);
    for (int i = 0; i < 20; ++i) Tweens::Sequence();
    // One block per tween, no heap call: the lists and blocks were reserved.
    EXPECT_EQ(AllocationCount() - before, 0);
}

TEST_F(TweenTest, ReservedCapacityServesRotationsAndColourFadesFromThePool)
{
    Tweens::SetTweensCapacity(700, 0);
    Transform* t = GameObject::Create("turner")->GetTransform();
    Color colour;
    const long before = AllocationCount();
    // More of each than any test before made: only the reservation can serve them.
    for (int i = 0; i < 300; ++i) TT::LocalRotate(t, {0, 90, 0}, 1.0f);
    for (int i = 0; i < 300; ++i)
        Tweens::ToAlpha([&colour] { return colour; }, [&colour](Color c) { colour = c; }, 0.0f, 1.0f);
    EXPECT_EQ(AllocationCount() - before, 0);
}

TEST_F(TweenTest, ASequenceBuiltAfterAnotherWentTakesItsItemListWithoutTheHeap)
{
    Tweens::SetTweensCapacity(64, 16);
    std::vector<float> values(8, 0.0f);
    const auto build = [&values] {
        auto sequence = Tweens::Sequence();
        for (auto& v : values) sequence->Append(Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.1f));
        return sequence;
    };
    build()->Kill();
    Tweens::Step(0.05f, 0.05f); // lets go of the killed sequence, keeping its list
    const long before = AllocationCount();
    auto again = build();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(again->ItemCount(), 8);
}

} // namespace
