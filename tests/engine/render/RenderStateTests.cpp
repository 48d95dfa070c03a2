// Renderer stand-ins: materials and property blocks, bounds, lines and trails, particle
// systems through the frame loop, gizmos, and the records content can hold.
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/render/Gizmos.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Builds game objects through the fixture, drives them and reads back what their renderers,
// trails, particle systems and gizmos report. Time moves in two ways: some tests step the
// runtime's frame loop, while the finer trail tests call Advance with a clock value of their own,
// so that expiry can be checked to the frame. RunSeconds rounds to whole frames, which ties its
// expected values to 60 frames a second. The particle tests share a derived fixture whose builder
// returns a stopped, empty system, and the content test uses a separate fixture that points the
// runtime at a directory of records.
class RenderState : public BrimTest::EngineTest {
protected:
    // Frames of 1/60 s until `seconds` of game time passed.
    static void RunSeconds(double seconds) { Runtime::Run(static_cast<std::int64_t>(seconds * 60.0 + 0.5)); }
};

// --- materials and property blocks ---

TEST_F(RenderState, MaterialCallMakesAnInstanceThatOnlyThisRendererSees)
{
    auto shared = std::make_shared<Material>(Shader::Find("Standard"));
    shared->SetName("Hero");
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->sharedMaterial = shared;
    b->sharedMaterial = shared;

    // The first call clones the shared material and puts the clone into sharedMaterial. From here
    // on, only b still refers to the original.
    auto instance = a->Material();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, shared);
    EXPECT_EQ(instance->Name(), "Hero (Instance)");
    EXPECT_EQ(instance->shader->Name(), "Standard");
    EXPECT_EQ(a->sharedMaterial, instance);
    EXPECT_EQ(a->Material(), instance) << "one instance per renderer";
    EXPECT_TRUE(a->HasMaterialInstance());

    // Writing to the instance must show on a alone. The original and b, which still draws with it,
    // stay white.
    instance->SetColor("_Color", Color::red);
    EXPECT_EQ(a->EffectiveColor(), Color::red);
    EXPECT_EQ(shared->color, Color::white);
    EXPECT_EQ(b->EffectiveColor(), Color::white);
    EXPECT_FALSE(b->HasMaterialInstance());

    // A new shared material replaces the instance; the next call copies that one.
    auto other = std::make_shared<Material>();
    other->color = Color::blue;
    // The assignment by itself must end the instance state, with no other call in between.
    // Otherwise Material() would go on returning the old red copy.
    a->sharedMaterial = other;
    EXPECT_FALSE(a->HasMaterialInstance());
    EXPECT_EQ(a->Material()->color, Color::blue);
    EXPECT_NE(a->sharedMaterial, other);
}

TEST_F(RenderState, MaterialPropertiesByNameAndIdAreTheSame)
{
    const int id = Shader::PropertyToID("_FalloffColor");
    EXPECT_EQ(Shader::PropertyToID("_FalloffColor"), id);
    EXPECT_NE(Shader::PropertyToID("_Color"), id);
    EXPECT_EQ(Shader::IDToPropertyName(id), "_FalloffColor");

    Material m;
    EXPECT_TRUE(m.HasProperty("_Color"));
    // The name already has an id, but an id alone gives a material no value. The property exists
    // on m only after the SetColor below.
    EXPECT_FALSE(m.HasProperty(id));
    m.SetColor(id, Color::green);
    m.SetFloat("_Power", 2.5f);
    EXPECT_TRUE(m.HasProperty("_FalloffColor"));
    EXPECT_EQ(m.GetColor("_FalloffColor"), Color::green);
    EXPECT_FLOAT_EQ(m.GetFloat(Shader::PropertyToID("_Power")), 2.5f);
    m.SetColor(Shader::PropertyToID("_Color"), Color::cyan);
    EXPECT_EQ(m.color, Color::cyan) << "_Color is the main colour";
    // Reading a colour that was never set gives a default Color and does not fail.
    EXPECT_EQ(m.GetColor("_Missing"), Color());
}

TEST_F(RenderState, PropertyBlocksOverrideWithoutTouchingTheMaterial)
{
    auto shared = std::make_shared<Material>();
    auto* r = GameObject::Create("R")->AddComponent<MeshRenderer>();
    r->sharedMaterial = shared;
    const int colorId = Shader::PropertyToID("_Color");

    MaterialPropertyBlock block;
    EXPECT_TRUE(block.IsEmpty());
    block.SetColor(colorId, Color::yellow);
    block.SetFloat("_Power", 3.0f);
    EXPECT_FALSE(block.IsEmpty());
    r->SetPropertyBlock(block);
    // Emptying the caller's block after handing it over shows that the renderer keeps its own
    // copy. The yellow expected below would be lost if it still read this block.
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());

    EXPECT_TRUE(r->HasPropertyBlock());
    EXPECT_EQ(r->EffectiveColor(), Color::yellow);
    EXPECT_EQ(shared->color, Color::white);
    EXPECT_FALSE(r->HasMaterialInstance());

    MaterialPropertyBlock read;
    // Seeds a value the renderer's block does not have, so the read below can tell replacing from
    // merging.
    read.SetFloat("_Stale", 1.0f);
    r->GetPropertyBlock(read);
    EXPECT_EQ(read.GetColor("_Color"), Color::yellow);
    EXPECT_FLOAT_EQ(read.GetFloat("_Power"), 3.0f);
    EXPECT_FALSE(read.HasProperty("_Stale")) << "reading replaces what the block held";

    // Setting an empty block is how an override is removed. The renderer then reports no block at
    // all, and the material's white shows again.
    r->SetPropertyBlock(MaterialPropertyBlock());
    EXPECT_FALSE(r->HasPropertyBlock());
    EXPECT_EQ(r->EffectiveColor(), Color::white);
}

TEST_F(RenderState, SortingLayersByNameAndId)
{
    const int effects = SortingLayer::Add("Effects");
    auto* r = GameObject::Create("R")->AddComponent<SpriteRenderer>();
    EXPECT_EQ(r->SortingLayerName(), "Default");
    r->SetSortingLayerName("Effects");
    EXPECT_EQ(r->sortingLayerID, effects);
    // Layer values give the drawing order. A layer added later ranks above Default, whose id is 0.
    EXPECT_GT(SortingLayer::GetLayerValueFromID(effects), SortingLayer::GetLayerValueFromID(0));
    // An unknown name falls back to id 0 and does not keep the Effects layer set just before.
    r->SetSortingLayerName("No such layer");
    EXPECT_EQ(r->sortingLayerID, 0);
}

// --- bounds ---

TEST_F(RenderState, BoundsFollowTheTransform)
{
    GameObject* box = GameObject::Create("Box");
    box->AddComponent<MeshFilter>()->localBounds = Bounds({0, 0.5f, 0}, {2, 1, 4});
    auto* mesh = box->AddComponent<MeshRenderer>();
    box->GetTransform()->SetPosition({10, 0, 0});
    box->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    box->GetTransform()->SetLocalScale({2, 2, 2});
    // Scaling by 2 turns the centre (0, 0.5, 0) into (0, 1, 0) and the size (2, 1, 4) into (4, 2,
    // 8). The quarter turn swaps X and Z, giving (8, 2, 4), and the position then moves the centre
    // to (10, 1, 0).
    const Bounds b = mesh->WorldBounds();
    // Turned a quarter: the 4-long local Z lies along world X.
    EXPECT_EQ(b.center, Vector3(10, 1, 0));
    EXPECT_EQ(b.Size(), Vector3(8, 2, 4));

    auto* sprite = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    // A 100 by 300 pixel sprite measures 1 by 3 units, so 100 pixels make one unit here. With the
    // pivot at the bottom edge, the centre lies half the height above it, at 1.5.
    sprite->sprite = Sprite::Create("Arrow", {100, 300});
    sprite->sprite->pivot = {0.5f, 0.0f};
    EXPECT_EQ(sprite->LocalBounds().center, Vector3(0, 1.5f, 0)) << "the pivot sits at the bottom";
    EXPECT_EQ(sprite->LocalBounds().Size(), Vector3(1, 3, 0));
    // In Sliced mode the bounds come from the renderer's own size and no longer from the sprite's
    // pixels.
    sprite->drawMode = SpriteDrawMode::Sliced;
    sprite->size = {0.5f, 7};
    EXPECT_EQ(sprite->LocalBounds().Size(), Vector3(0.5f, 7, 0));
}

// --- lines and trails ---

TEST_F(RenderState, LinePositionsColoursAndWidths)
{
    LogCapture capture;
    auto* line = GameObject::Create("Beam")->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {0, 0, 10});
    // With two positions, index 2 is one past the end. The call logs an error and must neither
    // grow the line nor change its points.
    line->SetPosition(2, {1, 1, 1});
    EXPECT_TRUE(capture.Contains(LogType::Error, "index out of bounds"));
    EXPECT_EQ(line->PositionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 10));

    line->SetStartColor(Color::red);
    line->SetEndColor(Color(0, 0, 1, 0.5f));
    EXPECT_EQ(line->StartColor(), Color::red);
    EXPECT_EQ(line->EndColor(), Color(0, 0, 1, 0.5f));
    // Halfway between (1, 0, 0, 1) and (0, 0, 1, 0.5), with alpha blended like the other channels.
    EXPECT_EQ(line->ColorAt(0.5f), Color(0.5f, 0, 0.5f, 0.75f));
    // Setting the gradient is the same store.
    Gradient g;
    g.SetKeys({{Color::green, 0}, {Color::green, 1}}, {{1, 0}, {1, 1}});
    line->colorGradient = g;
    EXPECT_EQ(line->StartColor(), Color::green);

    line->startWidth = 1;
    line->endWidth = 0;
    line->widthMultiplier = 2;
    // A quarter of the way from width 1 to 0 is 0.75, and the multiplier of 2 makes it 1.5.
    EXPECT_FLOAT_EQ(line->WidthAt(0.25f), 1.5f);

    // The stored points now count as local, so the object's position is added on reading. The
    // bounds must follow too: their centre is midway between (5, 0, 0) and (5, 0, 10).
    line->useWorldSpace = false;
    line->GetTransform()->SetPosition({5, 0, 0});
    EXPECT_EQ(line->GetWorldPosition(1), Vector3(5, 0, 10));
    EXPECT_EQ(line->WorldBounds().center, Vector3(5, 0, 5));
}

TEST_F(RenderState, TrailsRecordMovementExpireAndClear)
{
    GameObject* go = GameObject::Create("Arrow");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i < 10; ++i) {
        // Each step of one unit exceeds minVertexDistance, so every frame adds a point. Ten frames
        // last a sixth of a second, well inside the half second a point lives.
        go->GetTransform()->SetPosition({static_cast<float>(i), 0, 0});
        Runtime::Step();
    }
    // One point per frame moved one unit; those older than half a second (30 frames) stay.
    EXPECT_EQ(trail->PositionCount(), 10);
    EXPECT_EQ(trail->GetPosition(0), Vector3(0, 0, 0));
    // Only 0.2 from the last recorded point at 9, under the minimum of 0.5.
    go->GetTransform()->SetPosition({9.2f, 0, 0});
    Runtime::Step();
    EXPECT_EQ(trail->PositionCount(), 10) << "closer than minVertexDistance adds nothing";

    // The object stands still for 60 frames, twice a point's life. The trail must drain
    // completely, which also means that an empty trail gets no new point without movement.
    RunSeconds(1.0);
    EXPECT_EQ(trail->PositionCount(), 0) << "every point outlived its time";

    go->GetTransform()->SetPosition({20, 0, 0});
    Runtime::Step();
    EXPECT_EQ(trail->PositionCount(), 1);
    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
    // With emitting off, even a move of ten units leaves no point.
    trail->emitting = false;
    go->GetTransform()->SetPosition({30, 0, 0});
    Runtime::Step();
    EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(RenderState, APooledTrailFliesItsLifetimeWithoutGrowingAndComesBackEmpty)
{
    // Made switched off and set up, as a pool's copy is; its first launch switches it on.
    GameObject* go = GameObject::Create("Arrow");
    go->SetActive(false);
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.3f;
    // Lifetime and spacing are set while the object is still inactive, since the trail takes its
    // room when it is switched on.
    trail->minVertexDistance = 0.1f;
    for (int launch = 0; launch < 3; ++launch) {
        SCOPED_TRACE(launch);
        // Each launch flies at its own z (0, 100, 200) and starts its clock at 0 again, so a point
        // left from an earlier flight would stand out.
        go->GetTransform()->SetPosition({0, 0, 100.0f * static_cast<float>(launch)});
        go->SetActive(true);
        // Read after SetActive, because taking room at switch-on is allowed. Only the flight
        // itself must not allocate.
        const long before = AllocationCount();
        float now = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            now = static_cast<float>(frame) / 60.0f;
            // Half a unit per frame is above the 0.1 spacing, so every frame adds a point and the
            // room is used as heavily as it can be.
            go->GetTransform()->SetPosition({0.5f * static_cast<float>(frame), 0, 100.0f * static_cast<float>(launch)});
            trail->Advance(now);
        }
        EXPECT_EQ(AllocationCount() - before, 0) << "a point a frame for its whole lifetime fits from the start";
        // What is left is the last 0.3 s of this flight, oldest first.
        ASSERT_GE(trail->PositionCount(), 18);
        ASSERT_LE(trail->PositionCount(), 20);
        EXPECT_EQ(trail->GetPosition(trail->PositionCount() - 1), Vector3(29.5f, 0, 100.0f * static_cast<float>(launch)));
        // The last frame is 59, at x = 29.5. Twenty frames earlier the object was at 19.5, so the
        // oldest point left must lie beyond that.
        EXPECT_GT(trail->GetPosition(0).x, 29.5f - 0.5f * 20.0f);
        // Given back: emptied and switched off.
        trail->Clear();
        go->SetActive(false);
        EXPECT_EQ(trail->PositionCount(), 0);
    }
    // The next launch starts where it is, with nothing of the last flight.
    go->GetTransform()->SetPosition({7, 0, 7});
    go->SetActive(true);
    // The clock jumps to 10 here. One point at the new place shows that neither the old flight nor
    // the path travelled while switched off is recorded.
    trail->Advance(10.0f);
    ASSERT_EQ(trail->PositionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), Vector3(7, 0, 7));
}

// Under a slowed clock a point lasts more frames: a trail of a program whose clock slows
// takes room for the slowest one when it is switched on.
TEST_F(RenderState, ATrailUnderTheSlowestClockFliesItsLifetimeWithoutGrowing)
{
    // This setting is static and shared by all trails. It has to be in place before SetActive,
    // when the trail takes its room.
    TrailRenderer::SetSlowestTimeScale(0.25f);
    GameObject* go = GameObject::Create("Arrow");
    go->SetActive(false);
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.3f;
    trail->minVertexDistance = 0.1f;
    go->SetActive(true);
    const long before = AllocationCount();
    for (int frame = 0; frame < 240; ++frame) {
        go->GetTransform()->SetPosition({0.5f * static_cast<float>(frame), 0, 0});
        // The clock moves 1/240 s per frame, a quarter of the normal step, so points pile up four
        // times as densely in time.
        trail->Advance(0.25f * static_cast<float>(frame) / 60.0f);
    }
    const long made = AllocationCount() - before;
    // Put back to 1 so that trails in later tests do not take room for a slow clock.
    TrailRenderer::SetSlowestTimeScale(1.0f);
    EXPECT_EQ(made, 0);
    // 0.3 s of a clock running at a quarter are 72 frames.
    EXPECT_GE(trail->PositionCount(), 72);
    EXPECT_LE(trail->PositionCount(), 74);
}

// A trail keeps its points in room that wraps round as they expire and are added: the
// order must survive the wrap, a growth in the middle of it and a clock that goes back.
TEST_F(RenderState, ATrailKeepsItsPointsOldestFirstAsItsRoomWrapsGrowsAndItsClockGoesBack)
{
    GameObject* go = GameObject::Create("Arrow");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.105f; // a point lives 6.3 frames: the last seven stay
    trail->minVertexDistance = 0.1f;
    // Each point's x is the number of the frame that recorded it, so this list shows both which
    // points are left and their order.
    const auto xs = [&] {
        std::vector<float> out;
        for (const Vector3& p : trail->GetPositions()) out.push_back(p.x);
        return out;
    };
    const auto run = [](int from, int to) {
        std::vector<float> out;
        for (int x = from; x <= to; ++x) out.push_back(static_cast<float>(x));
        return out;
    };
    int frame = 0;
    // The frame counter lives outside the lambda, so the position and the clock carry on from one
    // call to the next.
    const auto fly = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            go->GetTransform()->SetPosition({static_cast<float>(frame), 0, 0});
            trail->Advance(static_cast<float>(frame) / 60.0f);
        }
    };
    for (int i = 0; i < 40; ++i) {
        fly(1);
        SCOPED_TRACE(frame);
        // After fly(1), frame is one past the last recorded one. At frame 40 the trail holds 33 to
        // 39: the oldest is six frames old and inside 6.3, while 32 is seven frames old and gone.
        // The max covers the first frames, before anything has expired.
        ASSERT_EQ(xs(), run(std::max(0, frame - 7), frame - 1));
        EXPECT_EQ(trail->GetPosition(trail->PositionCount() - 1).x, static_cast<float>(frame - 1));
    }
    // Longer-lived points outgrow the room while it is wrapped round.
    trail->time = 0.505f;
    fly(40);
    // A life of 0.505 s is 30.3 frames, so ages 0 to 30 stay, which makes 31 points. With frame at
    // 80 these are 49 to 79.
    EXPECT_EQ(xs(), run(frame - 31, frame - 1));
    // The clock goes back with the room wrapped: the points born "later" expire by test.
    go->GetTransform()->SetPosition({1000, 0, 0});
    // With frame at 80 the clock goes back to frame 60. Points 61 to 79 then lie in the future and
    // the oldest, 49, is only 11 frames old, so nothing expires and the new point makes 32.
    trail->Advance(static_cast<float>(frame - 20) / 60.0f);
    EXPECT_EQ(xs().size(), 32u);
    go->GetTransform()->SetPosition({1001, 0, 0});
    // At clock frame 81 the points up to 50 are more than 30.3 frames old, so 51 to 79 stay. Point
    // 1000 was born at frame 60 and stays as well, behind points with later birth times.
    trail->Advance(static_cast<float>(frame + 1) / 60.0f);
    std::vector<float> expected = run(frame - 29, frame - 1);
    expected.push_back(1000);
    expected.push_back(1001);
    EXPECT_EQ(xs(), expected);
}

TEST_F(RenderState, ATrailWhoseClockWentBackStillDropsExactlyItsExpiredPoints)
{
    GameObject* go = GameObject::Create("Arrow");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    // Each call moves at least one unit, so each adds exactly one point, and x serves as its label
    // in the lists below.
    const auto advanceAt = [&](float x, float now) {
        go->GetTransform()->SetPosition({x, 0, 0});
        trail->Advance(now);
    };
    const auto xs = [&] {
        std::vector<float> out;
        for (const Vector3& p : trail->GetPositions()) out.push_back(p.x);
        return out;
    };
    advanceAt(1, 10.0f);
    advanceAt(2, 10.2f);
    // The clock is reset: the newer points are born before the older ones.
    advanceAt(3, 0.0f);
    // Points 1 and 2 were born at 10 and 10.2, so at this clock their age is negative and they
    // must not expire.
    advanceAt(4, 0.3f);
    EXPECT_EQ(xs(), (std::vector<float>{1, 2, 3, 4}));
    // The point born at 0 expired, behind two that did not (born "later", at 10).
    advanceAt(5, 0.6f);
    EXPECT_EQ(xs(), (std::vector<float>{1, 2, 4, 5}));
    // Point 4, born at 0.3, is now 0.7 s old and goes. Point 5 is 0.4 s old and stays.
    advanceAt(6, 1.0f);
    EXPECT_EQ(xs(), (std::vector<float>{1, 2, 5, 6}));
    // Once the out-of-order points are gone, expiry goes by age again.
    advanceAt(7, 10.6f);
    EXPECT_EQ(xs(), (std::vector<float>{2, 7}));
    advanceAt(8, 10.8f);
    EXPECT_EQ(xs(), (std::vector<float>{7, 8}));
    advanceAt(9, 11.2f);
    EXPECT_EQ(xs(), (std::vector<float>{8, 9}));
}

// --- particle systems ---

class Particles : public RenderState {
protected:
    // Returns a system that is stopped and holds no particles, so a test decides itself when it
    // starts. Settings the parameters do not cover keep their defaults.
    ParticleSystem* MakeSystem(const std::string& name, bool loop, float duration, float lifetime,
                               Transform* parent = nullptr)
    {
        GameObject* go = GameObject::Create(name);
        if (parent) go->GetTransform()->SetParent(parent, false);
        auto* ps = go->AddComponent<ParticleSystem>();
        // Adding the component to an active object already starts it through playOnAwake. Stopping
        // and clearing first keeps that early start from running into the new settings.
        ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->main.loop = loop;
        ps->main.duration = duration;
        ps->main.startLifetime = lifetime;
        return ps;
    }
};

TEST_F(Particles, PlaysOnAwakeAndAdvancesWithTheFrameLoop)
{
    auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->IsPlaying()) << "playOnAwake";
    EXPECT_EQ(ps->PlayCount(), 1);
    RunSeconds(1.0);
    EXPECT_NEAR(ps->Time(), 1.0f, 1e-3f);
    EXPECT_TRUE(ps->IsEmitting());
    EXPECT_NEAR(ps->ParticleCount(), 10, 1) << "10 per second for one second";
    ps->main.simulationSpeed = 2.0f;
    RunSeconds(1.0);
    EXPECT_NEAR(ps->Time(), 3.0f, 1e-3f);
    // At double speed 1.5 s add 3 to the time: 3 becomes 6, which wraps at 5 to 1.
    RunSeconds(1.5);
    EXPECT_NEAR(ps->Time(), 1.0f, 2e-3f) << "a loop wraps at its duration (5 s)";
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(Particles, ANonLoopingSystemStopsAfterDurationPlusLifetime)
{
    // Emission lasts 1 s and the last particles live 0.5 s longer, so the system ends at about 1.5
    // s. The checks fall at 0.9, 1.2 and 1.6 s.
    auto* ps = MakeSystem("Burst", false, 1.0f, 0.5f);
    ps->Play();
    RunSeconds(0.9);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsEmitting());
    RunSeconds(0.3);
    EXPECT_TRUE(ps->IsPlaying()) << "emission ended, particles still live";
    EXPECT_FALSE(ps->IsEmitting());
    // Without looping, the time holds at the duration while the remaining particles live on.
    EXPECT_NEAR(ps->Time(), 1.0f, 1e-6f);
    RunSeconds(0.4);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsStopped());
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(Particles, StopPauseAndClear)
{
    auto* ps = MakeSystem("Smoke", true, 2.0f, 1.0f);
    ps->Play();
    // Read after Play, because the start on awake in MakeSystem was counted too.
    const int starts = ps->PlayCount();
    RunSeconds(0.5);

    ps->Pause();
    EXPECT_TRUE(ps->IsPaused());
    EXPECT_FALSE(ps->IsPlaying());
    const float pausedAt = ps->Time();
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(ps->Time(), pausedAt);
    ps->Play();
    EXPECT_EQ(ps->PlayCount(), starts) << "resuming is not a new start";
    RunSeconds(0.5);
    EXPECT_GT(ps->Time(), pausedAt);

    // StopEmitting lets the particles die out; they were a second of emission.
    ps->Stop();
    // Stopped and alive can hold together: the first is about emission, the second about the
    // particles still left.
    EXPECT_TRUE(ps->IsStopped());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_GT(ps->ParticleCount(), 0);
    // Just longer than the lifetime of 1 s, so even a particle emitted right before the stop is
    // gone.
    RunSeconds(1.1);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    RunSeconds(0.5);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying()) << "clearing keeps a playing system playing";
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, WithChildrenReachesTheSystemsBelow)
{
    auto* root = MakeSystem("Root", true, 5, 1);
    auto* child = MakeSystem("Child", true, 5, 1, root->GetTransform());
    auto* grandchild = MakeSystem("Grandchild", true, 5, 1, child->GetTransform());

    root->Play();
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_TRUE(grandchild->IsPlaying());
    root->Stop(false);
    EXPECT_TRUE(root->IsStopped());
    EXPECT_TRUE(child->IsPlaying()) << "without children only the root stops";
    // The root is already stopped, yet the call must still reach the two systems below it.
    // IsAlive(true) asks about the whole tree, so false means they were cleared as well.
    root->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(root->IsAlive(true));
    root->Play(false);
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_TRUE(root->IsAlive(true));
}

TEST_F(Particles, StopActionActsWhenTheSystemEndsByItself)
{
    auto* ps = MakeSystem("Hit", false, 0.2f, 0.1f);
    ps->main.stopAction = ParticleSystemStopAction::Destroy;
    // Taken before the run because ps dies with its object. The handle can still be asked
    // afterwards.
    Handle<GameObject> go(ps->GetGameObject());
    ps->Play();
    // The system ends by itself after 0.2 + 0.1 = 0.3 s, so the stop action has run by now.
    RunSeconds(0.5);
    EXPECT_FALSE(go.IsAlive());

    auto* disable = MakeSystem("Flash", false, 0.2f, 0.1f);
    disable->main.stopAction = ParticleSystemStopAction::Disable;
    disable->Play();
    RunSeconds(0.5);
    // Disable only deactivates the object, so the pointer stays usable here, unlike after Destroy.
    EXPECT_FALSE(disable->GetGameObject()->ActiveSelf());
}

TEST_F(Particles, DisablingTheObjectStopsAndReenablingReplays)
{
    auto* ps = GameObject::Create("Aura")->AddComponent<ParticleSystem>();
    RunSeconds(0.5);
    ps->GetGameObject()->SetActive(false);
    EXPECT_TRUE(ps->IsStopped());
    EXPECT_FALSE(ps->IsAlive());
    ps->GetGameObject()->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    // Unlike resuming from a pause, switching the object on again counts as a new start, and the
    // time begins at 0.
    EXPECT_EQ(ps->PlayCount(), 2);
    EXPECT_FLOAT_EQ(ps->Time(), 0.0f);
}

// --- gizmos and render settings ---

TEST_F(RenderState, GizmosRecordOnlyWhenEnabledAndLastOneFrame)
{
    Gizmos::DrawLine({0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(Gizmos::Commands().empty());

    Gizmos::enabled = true;
    Gizmos::color = Color::red;
    Gizmos::DrawRay({0, 0, 0}, {0, 0, 2});
    // Set after the ray, which must keep its own coordinates. The matrix is applied while
    // recording, so the sphere's centre (1, 0, 0) is stored as (11, 0, 0).
    Gizmos::matrix = Matrix4x4::Translate({10, 0, 0});
    Gizmos::DrawWireSphere({1, 0, 0}, 2);
    Gizmos::DrawSolidArc({0, 0, 0}, Vector3::up, Vector3::forward, 90, 3);
    ASSERT_EQ(Gizmos::Commands().size(), 3u);
    EXPECT_EQ(Gizmos::Commands()[0].b, Vector3(0, 0, 2));
    EXPECT_EQ(Gizmos::Commands()[0].color, Color::red);
    EXPECT_EQ(Gizmos::Commands()[1].a, Vector3(11, 0, 0));
    EXPECT_EQ(Gizmos::Commands()[2].shape, GizmoShape::SolidArc);

    Runtime::Step();
    EXPECT_TRUE(Gizmos::Commands().empty()) << "a new frame starts a new list";
}

TEST_F(RenderState, TheSkyboxIsAMaterialWithNamedColours)
{
    EXPECT_EQ(RenderSettings::skybox, nullptr);
    RenderSettings::skybox = std::make_shared<Material>(Shader::Find("Skybox/Gradient"));
    RenderSettings::skybox->SetColor("_Color1", Color::red);
    EXPECT_EQ(RenderSettings::skybox->GetColor("_Color1"), Color::red);
    // Reset must drop the material, since the skybox is static state that would otherwise outlive
    // this test.
    RenderSettings::Reset();
    EXPECT_EQ(RenderSettings::skybox, nullptr);
}

// --- content ---

class RenderContent : public BrimTest::EngineTest {
protected:
    // Makes the Render/ paths below resolve against the directory named by this macro.
    void Configure(RuntimeConfig& config) override { config.contentDir = BRIM_RENDER_FIXTURES; }
};

TEST_F(RenderContent, SpritesMaterialsAndTexturesLoadFromSmallRecords)
{
    LogCapture capture;
    auto icon = Resources::Load<Sprite>("Render/Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Name(), "Icon");
    EXPECT_EQ(icon->rect, Rect(0, 0, 128, 64));
    EXPECT_EQ(icon->pivot, Vector2(0.5f, 0));
    // The 128 by 64 pixel sprite measures 2 by 1 units, so this record uses 64 pixels per unit.
    EXPECT_EQ(icon->WorldSize(), Vector2(2, 1));

    auto tiled = Resources::Load<Sprite>("Render/TiledIcon");
    ASSERT_NE(tiled, nullptr);
    ASSERT_NE(tiled->texture, nullptr);
    EXPECT_EQ(tiled->rect, Rect(0, 0, 4, 2)) << "no size: the whole texture";
    EXPECT_EQ(tiled->texture->GetPixel(3, 1), Color::blue);
    EXPECT_EQ(tiled->texture->wrapMode, TextureWrapMode::Clamp);
    EXPECT_FALSE(tiled->texture->HasMipmaps());

    auto rock = Resources::Load<Material>("Render/Rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->shader->Name(), "Custom/Rock");
    EXPECT_EQ(rock->color, Color(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(rock->GetColor("_EmissionColor"), Color::green);
    EXPECT_FLOAT_EQ(rock->GetFloat("_Glossiness"), 0.75f);
    // The same texture object as the sprite's, not an equal copy: two records that name one
    // texture share it.
    EXPECT_EQ(rock->MainTexture(), tiled->texture);
    EXPECT_TRUE(rock->IsKeywordEnabled("_EMISSION"));
    // The capture was opened before the first load, so an error logged by any of the three loads
    // would count here.
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}

} // namespace
