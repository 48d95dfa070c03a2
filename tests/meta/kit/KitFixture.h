// The kit's tests run on the engine's frame loop with frames of an exact binary length
// (0.125 s), with the kit's process-wide singletons reset for each test.
#pragma once

#include "engine/anim/Skeleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/tween/Tweens.h"
#include "framework/scheduling/Scheduler.h"
#include "meta/kit/RateUsPopup.h"
#include "meta/kit/RateUsService.h"
#include "meta/kit/RateUsSettings.h"
#include "tests/support/EngineFixture.h"

#include <memory>
#include <string>

namespace KitTesting {

constexpr double kFrame = 0.125;

class KitTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetSingletons();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        ResetSingletons();
    }
    static void ResetSingletons()
    {
        Corvel::Scheduling::Scheduler::ResetForTests();
        Corvel::AutoSingleton<Modules::Quillon::RateUs::RateUsService>::ResetForTests();
        Modules::Quillon::RateUs::RateUsSettings::ResetInstanceForTests();
        Modules::Quillon::RateUs::RateUsPopup::OnExit().DisconnectAll();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Engine::Runtime::Step(kFrame);
    }
    double Now() const { return Engine::Time::UnscaledTime(); }
};

// A star's skeleton: "appear" (0.5 s, a "flash" event at 0.25 s), "idle" (1 s, a "blink"
// at 0.5 s), "tap" (0.25 s); bones root and star (at 2, 3 from the root at 1, 0); a slot
// "face" with the attachments "smile" (default, shown) and "wink"; skins default and
// "gold".
inline std::shared_ptr<Engine::SkeletonDataAsset> StarSkeleton()
{
    Engine::SkeletonData data;
    data.bones = {{"root", "", 1.0f, 0.0f}, {"star", "root", 2.0f, 3.0f}};
    data.slots = {{"face", "star", "smile"}};
    data.skins = {{"default", {{"face", {"smile", "wink"}}}}, {"gold", {{"face", {"gold_smile"}}}}};
    Engine::SkeletonAnimationData appear{"appear", 0.5f, {}};
    appear.events.push_back({"flash", 0.25f, 0, 0.0f, ""});
    Engine::SkeletonAnimationData idle{"idle", 1.0f, {}};
    idle.events.push_back({"blink", 0.5f, 0, 0.0f, ""});
    data.animations = {appear, idle, {"tap", 0.25f, {}}};
    auto asset = std::make_shared<Engine::SkeletonDataAsset>(std::move(data));
    asset->SetName("Star");
    return asset;
}

// An initialized skeleton component of class T on a new object.
template <class T>
T* MakeSkeleton(const std::string& name, std::shared_ptr<Engine::SkeletonDataAsset> asset = StarSkeleton())
{
    auto* skeleton = Engine::GameObject::Create(name)->AddComponent<T>();
    skeleton->skeletonDataAsset = std::move(asset);
    skeleton->Initialize(true);
    return skeleton;
}

} // namespace KitTesting
