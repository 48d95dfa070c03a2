// The kit's skeleton helpers over the skeleton stand-in: guarded sets and queues, one-shot
// callbacks, refresh and attachments, bone positions and followers, the sequence player,
// the animation action handler and the rotator.
#include "KitFixture.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "meta/kit/AnimationActionHandler.h"
#include "meta/kit/Rotator.h"
#include "meta/kit/SkeletonAnimationSequencePlayer.h"
#include "meta/kit/SkeletonAnimationUtility.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Engine;
using namespace Modules::Quillon;
using KitTesting::KitTest;
using KitTesting::MakeSkeleton;
using Util = Modules::Quillon::SkeletonAnimationUtility;

namespace {

// Frames(8) covers one second in these tests, so a frame is 0.125 s. The expected loops, events
// and angles below follow from that step.
class SkeletonHelperTest : public KitTest {
protected:
    // The UI skeleton "Star" under a canvas of 50 reference pixels per unit.
    UiSkeleton* UiStar()
    {
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        canvas->referencePixelsPerUnit = 50.0f;
        GameObject* go = GameObject::CreateWithTransform<RectTransform>("Star", canvas->GetTransform());
        auto* star = go->AddComponent<UiSkeleton>();
        // The asset must be in place before Initialize, which builds the skeleton and its
        // animation state from it.
        star->skeletonDataAsset = KitTesting::StarSkeleton();
        star->Initialize(true);
        return star;
    }
    // Null until UiStar has run, and replaced by each further call to it.
    Canvas* canvas = nullptr;
};

TEST_F(SkeletonHelperTest, SetsAndQueuesHappenOnlyWhenTheSkeletonCanPlayThem)
{
    Engine::LogCapture capture;
    auto* broken = GameObject::Create("Broken")->AddComponent<SceneSkeleton>();  // no asset: no state
    EXPECT_EQ(Util::SafeSetAnimation(broken, "idle", 0, true), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Log, "Skeleton asset Broken (Engine.SceneSkeleton) corrupted!"));
    // The cast gives the template a type that a bare nullptr could not. Without an object there is
    // no name to print, which leaves two spaces in the logged text.
    EXPECT_EQ(Util::SafeAddAnimation(static_cast<SceneSkeleton*>(nullptr), "idle", 0, true, 0.0f), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Log, "Skeleton asset  corrupted!"));

    auto* star = MakeSkeleton<SceneSkeleton>("Star");
    // An empty name and one the skeleton lacks are refused alike. Each call logs once, so the set
    // and the add together make two lines.
    for (const char* name : {"", "fly"}) {
        SCOPED_TRACE(name);
        capture.Clear();
        EXPECT_EQ(Util::SafeSetAnimation(star, name, 0, false), nullptr);
        EXPECT_EQ(Util::SafeAddAnimation(star, name, 0, false, 1.0f), nullptr);
        EXPECT_EQ(capture.Count(LogType::Log), 2u);
        EXPECT_TRUE(capture.Contains(LogType::Log, "No animation " + std::string(name) + " for asset Star (Engine.SceneSkeleton)!"));
    }
    // None of the refused calls left anything on track 0.
    EXPECT_EQ(star->GetAnimationState()->GetCurrent(0), nullptr);

    TrackEntryPtr appear = Util::SafeSetAnimation(star, "appear", 1, false);
    TrackEntryPtr idle = Util::SafeAddAnimation(star, "idle", 1, true, 0.5f);
    ASSERT_NE(appear, nullptr);
    ASSERT_NE(idle, nullptr);
    // The second call queued behind the first on track 1 instead of replacing it, with the delay
    // and loop flag it was given.
    EXPECT_EQ(appear->Next(), idle.get());
    EXPECT_FLOAT_EQ(idle->Delay(), 0.5f);
    EXPECT_TRUE(idle->Loop());
}

TEST_F(SkeletonHelperTest, CompleteAndEndCallbacksFireOnceEach)
{
    auto* star = MakeSkeleton<SceneSkeleton>("Star");
    int completes = 0;
    int setCompletes = 0;
    int ends = 0;
    // The entry called idle plays "tap" in a loop. This callback is passed with the set itself and
    // the next one is added afterwards; both have to fire on the first loop only.
    TrackEntryPtr idle = Util::SafeSetAnimation(star, "tap", 0, true, [&](TrackEntry& e) {
        EXPECT_EQ(e.AnimationName(), "tap");
        ++setCompletes;
    });
    Util::AddCompleteCallback(idle, [&](TrackEntry&) { ++completes; });
    Util::AddEndCallback(idle, [&](TrackEntry&) { ++ends; });
    // A null callback and a null entry are both accepted and add nothing, so the result of a
    // refused set can be passed on unchecked.
    Util::AddCompleteCallback(idle, nullptr);
    Util::AddCompleteCallback(nullptr, [&](TrackEntry&) { ++completes; });
    Frames(8);  // one second: four loops of "tap"
    EXPECT_EQ(idle->CompletedLoops(), 4);
    EXPECT_EQ(setCompletes, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(idle->Complete.Count(), 0u);  // the one-shot handlers let go
    // The first set takes the looping entry off the track, and the second replaces an entry that
    // has no callback. Across both changes the end callback runs exactly once.
    Util::SafeSetAnimation(star, "idle", 0, false);
    Util::SafeSetAnimation(star, "appear", 0, false);
    EXPECT_EQ(ends, 1);
}

TEST_F(SkeletonHelperTest, RefreshAndAttachmentsGoThroughTheSkeleton)
{
    auto* star = MakeSkeleton<SceneSkeleton>("Star");
    Skeleton* posed = star->GetSkeleton();
    Util::SafeSetAnimation(star, "idle", 0, true);
    Util::SafeSetAnimation(star, "tap", 2, true);
    // Moves the bone away from its setup position, so that the refresh below has a pose to undo.
    posed->FindBone("star")->x = 40.0f;
    EXPECT_TRUE(Util::SetAttachment(star, "face", "wink"));
    EXPECT_FALSE(Util::SetAttachment(star, "face", "gold_smile"));  // another skin's
    EXPECT_FALSE(Util::SetAttachment(star, "hat", "wink"));
    // The two failed calls left the attachment from the successful one in place.
    EXPECT_EQ(posed->FindSlot("face")->attachment, "wink");

    // Clears every track in use, here 0 and 2, and returns bones and slots to the setup pose: the
    // bone is back at 3 after being moved to 40, and the face at "smile" after "wink".
    Util::SafeRefreshSkeleton(star);
    EXPECT_EQ(star->GetAnimationState()->GetCurrent(0), nullptr);
    EXPECT_EQ(star->GetAnimationState()->GetCurrent(2), nullptr);
    EXPECT_FLOAT_EQ(posed->FindBone("star")->WorldX(), 3.0f);
    EXPECT_EQ(posed->FindSlot("face")->attachment, "smile");
    Util::SafeRefreshSkeleton(GameObject::Create("Bare")->AddComponent<SceneSkeleton>());  // neither part: nothing

    EXPECT_EQ(Util::FindSkin("gold", star), star->GetSkeletonData()->FindSkin("gold"));
    EXPECT_EQ(Util::FindSkin("silver", posed), nullptr);
    EXPECT_EQ(Util::FindSkin("gold", static_cast<SceneSkeleton*>(nullptr)), nullptr);
}

TEST_F(SkeletonHelperTest, BonePositionsInWorldSpaceAndTheOriginForAMissingBone)
{
    auto* scene = MakeSkeleton<SceneSkeleton>("Scene");
    scene->GetTransform()->SetPosition({10.0f, 20.0f, 0.0f});
    scene->GetTransform()->SetLocalScale({2.0f, 2.0f, 2.0f});
    // The bone lies at (3, 3) in the skeleton. Scaled by 2 and moved by the object's position that
    // gives 10 + 2 * 3 = 16 and 20 + 2 * 3 = 26.
    EXPECT_EQ(Util::BoneToWorldPosition("star", scene), Vector3(16.0f, 26.0f, 0.0f));
    // An unknown or null bone gives the object's own position. Only a missing skeleton component
    // gives the world origin.
    EXPECT_EQ(Util::BoneToWorldPosition("tail", scene), Vector3(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(Util::BoneToWorldPosition(nullptr, scene->GetTransform()), Vector3(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(Util::BoneToWorldPosition("star", static_cast<SceneSkeleton*>(nullptr)), Vector3::zero);

    UiSkeleton* ui = UiStar();
    Runtime::Step();  // the canvas fits the screen
    const Vector3 origin = ui->GetTransform()->Position();
    // On a canvas the bone's units are multiplied by the reference pixels per unit: 3 * 50 = 150
    // on each axis. Passing no canvas gives the same result for this skeleton.
    EXPECT_EQ(Util::BoneToWorldPosition("star", ui, canvas), origin + Vector3(150.0f, 150.0f, 0.0f));
    EXPECT_EQ(Util::BoneToWorldPosition("star", ui, nullptr), origin + Vector3(150.0f, 150.0f, 0.0f));
    EXPECT_EQ(Util::BoneToWorldPosition("tail", ui, canvas), origin);
}

TEST_F(SkeletonHelperTest, BoneFollowersAreNamedAfterTheirBoneAndFollowIt)
{
    auto* scene = MakeSkeleton<SceneSkeleton>("Scene");
    Transform* parent = GameObject::Create("Effects")->GetTransform();
    parent->SetPosition({0.0f, 0.0f, 5.0f});
    GameObject* fx = Util::InstantiateBoneFollower(scene, "star", parent);
    EXPECT_EQ(fx->Name(), "starFx");
    EXPECT_EQ(fx->GetTransform()->Parent(), parent);
    auto* follower = fx->GetComponent<BoneFollower>();
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->skeletonRenderer.Get(), scene);
    // The follower takes its position during the frame, so one has to pass before it is read.
    Runtime::Step();
    // The z is 0 although the parent is at 5, because the follower takes the bone's world position
    // and not an offset from its parent.
    EXPECT_EQ(fx->GetTransform()->Position(), Vector3(3.0f, 3.0f, 0.0f));

    UiSkeleton* ui = UiStar();
    GameObject* uiFx = Util::InstantiateBoneFollower(ui, "star", canvas->GetTransform());
    EXPECT_EQ(uiFx->Name(), "starFx");
    // A follower for a UI skeleton needs a RectTransform to sit in the canvas, unlike the scene
    // follower above.
    EXPECT_NE(dynamic_cast<RectTransform*>(uiFx->GetTransform()), nullptr);
    ASSERT_NE(uiFx->GetComponent<UiBoneFollower>(), nullptr);
    EXPECT_EQ(uiFx->GetComponent<UiBoneFollower>()->FollowedBone(), ui->GetSkeleton()->FindBone("star"));
}

TEST_F(SkeletonHelperTest, TheSequencePlayerQueuesEachNameAfterThePreviousDuration)
{
    UiSkeleton* star = UiStar();
    struct Case {
        std::vector<std::string> names;
        bool shouldLoopEnd;
        // Per queued entry: name, delay, loop.
        std::vector<std::tuple<std::string, float, bool>> entries;
        int missingLogs;
    };
    // Each delay is the duration of the name before it: "idle" waits 0.5 s for "appear", and "tap"
    // waits 1 s for "idle". Only the last entry can loop, and only when shouldLoopEnd is set.
    const Case cases[] = {
        {{"idle"}, true, {{"idle", 0.0f, true}}, 0},
        {{"idle"}, false, {{"idle", 0.0f, false}}, 0},
        {{"appear", "idle", "tap"}, true, {{"appear", 0.0f, false}, {"idle", 0.5f, false}, {"tap", 1.0f, true}}, 0},
        // The second is not queued; the third's predecessor has no duration to wait for.
        {{"appear", "fly", "tap"}, false, {{"appear", 0.0f, false}, {"tap", 0.0f, false}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        Engine::LogCapture capture;
        // Holding the old state keeps it alive, so the new one cannot be given the same address
        // and compare equal by chance.
        const std::shared_ptr<AnimationState> before = star->AnimationStatePtr();
        SkeletonAnimationSequencePlayer::Play({star, c.names}, 3, c.shouldLoopEnd);
        EXPECT_NE(star->AnimationStatePtr(), before);  // initialized anew
        std::vector<std::tuple<std::string, float, bool>> queued;
        // Walks the queue on track 3 from the current entry. The skeleton is shared by all cases,
        // and since Play starts with a new state no entries of the case before are found here.
        for (TrackEntry* e = star->GetAnimationState()->GetCurrent(3).get(); e; e = e->Next())
            queued.emplace_back(e->AnimationName(), e->Delay(), e->Loop());
        EXPECT_EQ(queued, c.entries);
        EXPECT_EQ(capture.Count(LogType::Log), static_cast<std::size_t>(c.missingLogs));
        if (c.missingLogs) {
            EXPECT_TRUE(capture.Contains(LogType::Log, "No animation fly for asset Star (Engine.UiSkeleton)!"));
        }
    }

    // Without a skeleton each name is refused.
    Engine::LogCapture capture;
    SkeletonAnimationSequencePlayer::Play({nullptr, {"appear", "idle"}}, 0, true);
    EXPECT_EQ(capture.Count(LogType::Log), 2u);
}

TEST_F(SkeletonHelperTest, TheActionHandlerFiresForItsEventOnAnyTrackOnly)
{
    UiSkeleton* star = UiStar();
    // Constructing the handler does not start it. Events are received from Initialize until
    // Deinitialize or destruction.
    AnimationActionHandler handler(star, "blink");
    int fired = 0;
    handler.OnEventHappened()->AddListener([&] { ++fired; });
    handler.Initialize();
    Util::SafeSetAnimation(star, "idle", 0, true);    // "blink" at 0.5 s of each second
    Util::SafeSetAnimation(star, "appear", 1, true);  // "flash" every 0.5 s: not ours
    Frames(16);  // two seconds
    // "blink" passed at 0.5 s and 1.5 s. The "flash" events of track 1 reached the same state and
    // were ignored by name.
    EXPECT_EQ(fired, 2);
    Util::SafeSetAnimation(star, "idle", 4, false);
    Frames(8);
    // In the third second track 0 reaches "blink" again and the new track 4 reaches its own, so 2
    // + 2 = 4.
    EXPECT_EQ(fired, 4);  // track 0's and track 4's

    handler.Deinitialize();
    // Stopping also drops the listeners, so a handler that is started again needs them added anew.
    EXPECT_EQ(handler.OnEventHappened()->ListenerCount(), 0u);
    Frames(8);
    EXPECT_EQ(fired, 4);

    // A replaced or cleared list is used as it is; without a state the start is refused.
    handler.Initialize();
    // The handler is running while track 0 passes another "blink", so the event arrives with no
    // list to call and has to be passed over.
    handler.SetOnEventHappened(nullptr);
    Frames(8);
    Engine::LogCapture capture;
    // Without an asset the skeleton has no animation state to subscribe to. Initialize logs this
    // and does not throw.
    AnimationActionHandler orphan(GameObject::Create("Bare")->AddComponent<UiSkeleton>(), "blink");
    orphan.Initialize();
    EXPECT_TRUE(capture.Contains(LogType::Log,
                                 "Can't start Modules.Quillon.AnimationActionHandler for skeletonGraphic Bare (Engine.UiSkeleton)"));
}

TEST_F(SkeletonHelperTest, TheActionHandlerLetsGoOfTheStateWhenItGoes)
{
    UiSkeleton* star = UiStar();
    {
        // The inner scope ends the handler without a call to Deinitialize, so its destructor has
        // to remove the one subscription. Otherwise the state would call into a destroyed object
        // at the next event.
        AnimationActionHandler handler(star, "blink");
        handler.Initialize();
        EXPECT_EQ(star->GetAnimationState()->Event.Count(), 1u);
    }
    EXPECT_EQ(star->GetAnimationState()->Event.Count(), 0u);
    Util::SafeSetAnimation(star, "idle", 0, true);
    Frames(8);  // no call into the handler that is gone
}

TEST_F(SkeletonHelperTest, TheRotatorTurnsOnGameTime)
{
    auto* rotator = GameObject::Create("Wheel")->AddComponent<Rotator>();
    // Degrees per second: four frames are 0.5 s, which turns the wheel by 45.
    rotator->speed = {0.0f, 0.0f, 90.0f};
    Frames(4);
    EXPECT_NEAR(rotator->GetTransform()->LocalEulerAngles().z, 45.0f, 1e-3f);
    // At scale 0 game time stands still while frames go on, so the angle must not change.
    Time::SetTimeScale(0.0f);
    Frames(4);
    EXPECT_NEAR(rotator->GetTransform()->LocalEulerAngles().z, 45.0f, 1e-3f);
    // One frame at double speed is 0.25 s of game time, which adds 22.5 to the 45 reached before.
    Time::SetTimeScale(2.0f);
    Frames(1);
    EXPECT_NEAR(rotator->GetTransform()->LocalEulerAngles().z, 67.5f, 1e-3f);
    // The time scale is global, so it is put back for the tests that follow.
    Time::SetTimeScale(1.0f);
}

} // namespace
