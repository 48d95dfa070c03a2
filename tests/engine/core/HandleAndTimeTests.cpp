/*
 * Tests three parts of the engine core through one fixture: handles to components and interfaces,
 * the frame clock, and the quit request. Frames are advanced by hand with Runtime::Step, so the
 * expected times are exact sums of the steps passed in.
 */
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

#include <unordered_set>

using namespace Engine;

namespace {

struct IDamageable {
    virtual ~IDamageable() = default;
    virtual int Health() const = 0;
};

struct Target : MonoBehaviour, IDamageable {
    int Health() const override { return 5; }
};

class Handles : public BrimTest::EngineTest {};

} // namespace

TEST_F(Handles, InterfaceHandlesAndHashing)
{
    GameObject* go = GameObject::Create("t");
    auto* target = go->AddComponent<Target>();
    // The IDamageable part has its own address inside Target, so this handle must follow the
    // component's life through a pointer that is not the component base.
    Handle<IDamageable> asInterface(static_cast<IDamageable*>(target));
    ASSERT_TRUE(asInterface.IsAlive());
    EXPECT_EQ(asInterface->Health(), 5);
    EXPECT_EQ(go->GetComponent<IDamageable>(), target);

    std::unordered_set<Handle<Target>> set{Handle<Target>(target)};
    EXPECT_EQ(set.count(Handle<Target>(target)), 1u);
    Destroy(go);
    EXPECT_FALSE(asInterface.IsAlive());
    EXPECT_EQ(asInterface.Get(), nullptr);
}

TEST_F(Handles, TimeAdvancesWithFramesOnTheFakeClock)
{
    Runtime::Step(0.25);
    Time::SetTimeScale(0.5f);
    Runtime::Step(0.25);
    // The scale touches game time only: 0.25 + 0.25 * 0.5 = 0.375 scaled, last delta 0.125, while
    // unscaled time sums to 0.5.
    EXPECT_FLOAT_EQ(Time::UnscaledTime(), 0.5f);
    EXPECT_FLOAT_EQ(Time::ScaledTime(), 0.375f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.125f);
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartupAsDouble(), 0.5);
    EXPECT_EQ(Time::FrameCount(), 2);
    // A long frame is clipped to the longest accepted step.
    Time::SetTimeScale(1.0f);
    Runtime::Step(2.0);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::MaximumDeltaTime());
    // A negative scale is held at 0.
    Time::SetTimeScale(-3.0f);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST_F(Handles, QuitRunsTheQuitMessageOnceAndStopsTheLoop)
{
    struct Listener : MonoBehaviour {
        int quits = 0;
        void OnApplicationQuit() override { ++quits; }
    };
    auto* l = GameObject::Create("l")->AddComponent<Listener>();
    Application::Quit(4);
    Application::Quit(4);
    EXPECT_EQ(l->quits, 1);
    // This 0 is not the exit code, which stays 4.
    EXPECT_EQ(Runtime::Run(10), 0);
    EXPECT_EQ(Application::ExitCode(), 4);
}
