// The skeleton stand-in: data files and their faults, posed bones and attachments, track
// timing (loops, events, queues with delays, callbacks that change the track), and the
// components with their bone followers.
#include "engine/anim/Skeleton.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Loads the chest data once for each test and keeps a log in which the callbacks of an animation
// state are written down as text. Tests connect the log through Record before they set an
// animation, then compare the whole list, so order, repeats and missing entries all count.
class SkeletonTest : public BrimTest::EngineTest {
protected:
    void Configure(RuntimeConfig& config) override { config.contentDir = BRIM_ANIM_FIXTURES; }
    void SetUp() override
    {
        EngineTest::SetUp();
        chest = Resources::Load<SkeletonDataAsset>("Skeletons/Chest");
        ASSERT_NE(chest, nullptr);
    }

    // "start:open", "event:creak", "complete:open", "end:open", in the order the state raised them.
    void Record(AnimationState& state)
    {
        state.Start.Connect([this](TrackEntry& e) { log.push_back("start:" + e.AnimationName()); });
        state.Complete.Connect([this](TrackEntry& e) { log.push_back("complete:" + e.AnimationName()); });
        state.End.Connect([this](TrackEntry& e) { log.push_back("end:" + e.AnimationName()); });
        state.Event.Connect([this](TrackEntry&, const SkeletonEventData& ev) { log.push_back("event:" + ev.name); });
    }

    std::shared_ptr<SkeletonDataAsset> chest;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(SkeletonTest, DataFileGivesPosedBonesSortedEventsAndSkins)
{
    // Checks the data on its own first, then a skeleton posed from it.
    const SkeletonData* data = chest->GetSkeletonData();
    ASSERT_NE(data, nullptr);
    const SkeletonAnimationData* open = data->FindAnimation("open");
    ASSERT_NE(open, nullptr);
    EXPECT_FLOAT_EQ(open->duration, 1.0f);
    ASSERT_EQ(open->events.size(), 2u);
    EXPECT_EQ(open->events[0].name, "creak");  // written second, earlier in time
    EXPECT_EQ(open->events[0].intValue, 2);
    EXPECT_EQ(data->FindAnimation("fly"), nullptr);

    Skeleton skeleton(chest);
    Bone* gem = skeleton.FindBone("gem");
    ASSERT_NE(gem, nullptr);
    EXPECT_FLOAT_EQ(gem->WorldX(), 1.5f);
    EXPECT_FLOAT_EQ(gem->WorldY(), 2.5f);  // lid's 2 plus its own 0.5
    skeleton.FindBone("lid")->x = 3.0f;
    // Works out the world positions again after the change: gem's own 1.5 plus lid's 3 gives 4.5.
    skeleton.UpdateWorldTransform();
    EXPECT_FLOAT_EQ(gem->WorldX(), 4.5f);
    // Brings back both the local pose and the world positions, as no separate update follows
    // before the check.
    skeleton.SetToSetupPose();
    EXPECT_FLOAT_EQ(gem->WorldX(), 1.5f);
}

TEST_F(SkeletonTest, FaultyDataFilesFailToLoadOrBuildNoSkeleton)
{
    for (const char* path : {"Skeletons/BadParent", "Skeletons/EventPastEnd", "Skeletons/Truncated"}) {
        SCOPED_TRACE(path);
        LogCapture capture;
        // A faulty file gives no asset at all, and the error names its path.
        EXPECT_EQ(Resources::Load<SkeletonDataAsset>(path), nullptr);
        EXPECT_TRUE(capture.Contains(LogType::Error, path));
    }

    // Data without animations loads, but a component builds neither a skeleton nor a state.
    LogCapture capture;
    auto empty = Resources::Load<SkeletonDataAsset>("Skeletons/NoAnimations");
    ASSERT_NE(empty, nullptr);
    auto* skeleton = GameObject::Create("Empty")->AddComponent<SceneSkeleton>();
    skeleton->skeletonDataAsset = empty;
    // The asset is assigned after the component was added, so the skeleton has to be built by
    // hand.
    skeleton->Initialize(true);
    EXPECT_FALSE(skeleton->IsValid());
    EXPECT_EQ(skeleton->GetAnimationState(), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Error, "NoAnimations' cannot build a skeleton: it has no animations"));

    // The same component without an asset. Its message differs from the one above, so the shared
    // capture cannot pass on the earlier error.
    skeleton->skeletonDataAsset.reset();
    skeleton->Initialize(true);
    EXPECT_TRUE(capture.Contains(LogType::Error, "no skeleton data asset"));
}

TEST_F(SkeletonTest, AttachmentsComeFromTheSkinInUseOrTheDefaultSkin)
{
    Skeleton skeleton(chest);
    Slot* lock = skeleton.FindSlot("lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->attachment, "closed");

    // A refused attachment returns false and leaves the slot as it was.
    EXPECT_FALSE(skeleton.SetAttachment("lock", "gold_closed"));  // only the gold skin has it
    EXPECT_EQ(lock->attachment, "closed");
    // An unknown skin is refused. The gold skin after it adds to the default skin's attachments
    // instead of hiding them.
    EXPECT_FALSE(skeleton.SetSkin("silver"));
    ASSERT_TRUE(skeleton.SetSkin("gold"));
    EXPECT_TRUE(skeleton.SetAttachment("lock", "gold_closed"));
    EXPECT_TRUE(skeleton.HasAttachment("lock", "open"));  // the default skin still serves
    EXPECT_FALSE(skeleton.HasAttachment("glow", "open"));  // not for that slot
    EXPECT_FALSE(skeleton.SetAttachment("hinge", "open"));
    EXPECT_TRUE(skeleton.SetAttachment("lock", ""));
    EXPECT_EQ(lock->attachment, "");
    // Puts the setup attachment back even though the gold skin is still in use.
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(lock->attachment, "closed");
}

TEST_F(SkeletonTest, EntriesRaiseEventsBeforeEachCompletionAndALoopGoesOn)
{
    struct Case {
        bool loop;
        std::vector<float> steps;
        Log expected;
        float trackTime;
    };
    // "open" lasts 1 s, so 2.5 s give two full loops and half of a third. The creak lies in that
    // half and the sparkle after it, so the log ends with a creak.
    const Log looping = {"start:open", "event:creak", "event:sparkle", "complete:open", "event:creak",
                         "event:sparkle", "complete:open", "event:creak"};
    const Case cases[] = {
        {false, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {"start:open", "event:creak", "event:sparkle", "complete:open"}, 2.5f},
        {true, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, looping, 2.5f},
        // One long step passes the same loops in the same order.
        {true, {2.5f}, looping, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << ", " << c.steps.size() << " steps");
        // The log belongs to the fixture and outlives each case, while the state is new every
        // time.
        log.clear();
        AnimationState state(chest);
        Record(state);
        TrackEntryPtr entry = state.SetAnimation(0, "open", c.loop);
        ASSERT_NE(entry, nullptr);
        for (float step : c.steps) state.Update(step);
        EXPECT_EQ(log, c.expected);
        // The track time is the sum of all steps; it does not wrap at a loop and does not stop at
        // the end of the animation.
        EXPECT_FLOAT_EQ(entry->TrackTime(), c.trackTime);
        EXPECT_EQ(state.GetCurrent(0), entry);  // an entry that does not loop holds its end
    }
}

TEST_F(SkeletonTest, QueuedEntriesStartTheirDelayAfterTheEntryBeforeThemStarted)
{
    AnimationState state(chest);
    Record(state);
    TrackEntryPtr open = state.SetAnimation(0, "open", false);
    // The delay of 1 s counts from the start of "open". After 0.75 s "open" still plays; after
    // 1.25 s "idle" has taken over and has already played the 0.25 s left over.
    TrackEntryPtr idle = state.AddAnimation(0, "idle", true, 1.0f);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(open->Next(), idle.get());
    state.Update(0.75f);
    EXPECT_EQ(state.GetCurrent(0), open);
    state.Update(0.5f);
    EXPECT_EQ(state.GetCurrent(0), idle);
    EXPECT_FLOAT_EQ(idle->TrackTime(), 0.25f);
    // The old entry is played to its completion and ended before the new one starts.
    EXPECT_EQ(log, (Log{"start:open", "event:creak", "event:sparkle", "complete:open", "end:open", "start:idle"}));

    // On an empty track the delay counts from now.
    TrackEntryPtr waiting = state.AddAnimation(1, "idle", false, 0.5f);
    // The wait shows as negative time. After 0.75 s the entry is at 0.25 s, and another 0.25 s
    // brings it to 0.5 s, the length of "idle".
    EXPECT_FLOAT_EQ(waiting->TrackTime(), -0.5f);
    state.Update(0.75f);
    EXPECT_EQ(waiting->CompletedLoops(), 0);
    state.Update(0.25f);
    EXPECT_EQ(waiting->CompletedLoops(), 1);

    log.clear();
    state.ClearTracks();
    // One end for each of the two tracks. The entry on track 1 has completed but stayed current,
    // so it is ended here too.
    EXPECT_EQ(log, (Log{"end:idle", "end:idle"}));
    EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST_F(SkeletonTest, CallbacksThatChangeTheTrackStopItsUpdateThere)
{
    AnimationState state(chest);
    Record(state);
    TrackEntryPtr open = state.SetAnimation(0, "open", true);
    // The first event replaces the animation: the rest of that step is not played.
    open->Event.Connect([&](TrackEntry&, const SkeletonEventData&) { state.SetAnimation(0, "idle", false); });
    // Left alone, this step would play two whole loops of "open".
    state.Update(2.0f);
    // The entry's handler has run, yet the creak is not logged through the state, and "idle" has
    // no start in the log at this point.
    EXPECT_EQ(log, (Log{"start:open", "end:open"}));
    // The entry can still be read after it was replaced, because the test holds its own pointer to
    // it.
    EXPECT_EQ(open->CompletedLoops(), 0);
    ASSERT_NE(state.GetCurrent(0), nullptr);
    EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "idle");

    // A completion that clears every track.
    TrackEntryPtr idle = state.GetCurrent(0);
    // Clears the tracks from inside the update that is playing this entry, so the update must not
    // go on with it afterwards.
    idle->Complete.Connect([&](TrackEntry&) { state.ClearTracks(); });
    state.Update(1.0f);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    EXPECT_EQ(log.back(), "end:idle");
}

TEST_F(SkeletonTest, RefusedRequestsAndExtremeStepsChangeNothingOrStayBounded)
{
    AnimationState state(chest);
    LogCapture capture;
    EXPECT_EQ(state.SetAnimation(0, "fly", true), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "has no animation 'fly'"));
    // Valid tracks run from 0 to kMaxTracks - 1. Both requests lie just outside and give no entry.
    EXPECT_EQ(state.SetAnimation(-1, "open", true), nullptr);
    EXPECT_EQ(state.AddAnimation(AnimationState::kMaxTracks, "open", true, 0.0f), nullptr);
    EXPECT_EQ(state.GetCurrent(0), nullptr);

    // A zero-length loop completes once per update; a negative or NaN step counts as 0.
    TrackEntryPtr blink = state.SetAnimation(0, "blink", true);
    state.Update(1.0f);
    state.Update(1000.0f);
    state.Update(-5.0f);
    // The negative step adds no time but still counts as an update, hence three completions and a
    // track time of 1 + 1000 + 0.
    EXPECT_EQ(blink->CompletedLoops(), 3);
    EXPECT_FLOAT_EQ(blink->TrackTime(), 1001.0f);

    // A huge step over a short loop ends (its completions are capped) and keeps counting time.
    TrackEntryPtr idle = state.SetAnimation(0, "idle", true);
    state.Update(1.0e9f);
    EXPECT_GT(idle->CompletedLoops(), 0);
    // Without a cap, 1.0e9 s of a 0.5 s loop would raise two thousand million completions in one
    // update.
    EXPECT_LE(idle->CompletedLoops(), 1000);
    state.Update(0.5f);
    EXPECT_FLOAT_EQ(idle->TrackTime(), 1.0e9f + 0.5f);
}

TEST_F(SkeletonTest, PrefabSkeletonInitializesAtAwakeAndItsFollowerStaysOnTheBone)
{
    GameObject* actor = Instantiate(Resources::LoadPrefab("Prefabs/ChestActor"));
    ASSERT_NE(actor, nullptr);
    actor->GetTransform()->SetPosition({10.0f, 0.0f, 0.0f});
    auto* skeleton = actor->GetComponent<SceneSkeleton>();
    // Valid without a call to Initialize, since the prefab's component has built itself by now.
    ASSERT_TRUE(skeleton->IsValid());
    EXPECT_EQ(skeleton->GetSkeleton()->Skin(), skeleton->GetSkeletonData()->FindSkin("gold"));
    TrackEntryPtr idle = skeleton->GetAnimationState()->GetCurrent(0);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->AnimationName(), "idle");

    // Moves the whole skeleton up by 1. With the actor at x = 10 the gem comes to 10 + 1.5 and 2.5
    // + 1, which is where the follower must be.
    skeleton->GetSkeleton()->FindBone("root")->y = 1.0f;
    for (int i = 0; i < 4; ++i) Runtime::Step(0.125);  // half a second: one loop of idle
    EXPECT_EQ(idle->CompletedLoops(), 1);
    Transform* fx = actor->GetTransform()->Find("GemFx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->Position(), Vector3(11.5f, 3.5f, 0.0f));

    // Initialize keeps what it built unless asked to overwrite.
    Skeleton* before = skeleton->GetSkeleton();
    skeleton->Initialize(false);
    EXPECT_EQ(skeleton->GetSkeleton(), before);
    // Builds a new state. The old entry is still held by idle, so the new one cannot share its
    // address and the comparison below means something.
    skeleton->Initialize(true);
    EXPECT_NE(skeleton->GetAnimationState()->GetCurrent(0), idle);
}

TEST_F(SkeletonTest, UiSkeletonBonesAreScaledByTheCanvasUnits)
{
    GameObject* canvasObject = GameObject::Create("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    // One skeleton unit becomes 50 canvas units, so the gem at (1.5, 2.5) lies (75, 125) from the
    // graphic's origin.
    canvas->referencePixelsPerUnit = 50.0f;
    GameObject* graphicObject = GameObject::CreateWithTransform<RectTransform>("Chest", canvasObject->GetTransform());
    auto* graphic = graphicObject->AddComponent<UiSkeleton>();
    graphic->skeletonDataAsset = chest;
    graphic->Initialize(true);
    Runtime::Step();  // the canvas fits the screen
    // Read only after the step, because fitting the canvas to the screen can move the graphic.
    const Vector3 origin = graphicObject->GetTransform()->Position();
    Bone* gem = graphic->GetSkeleton()->FindBone("gem");
    EXPECT_EQ(graphic->BoneWorldPoint(*gem), origin + Vector3(75.0f, 125.0f, 0.0f));

    GameObject* fx = GameObject::CreateWithTransform<RectTransform>("GemFx", canvasObject->GetTransform());
    auto* follower = fx->AddComponent<UiBoneFollower>();
    follower->skeletonGraphic = graphic;
    // The chest has no such bone, so the follower is left with nothing to follow.
    EXPECT_FALSE(follower->SetBone("hinge"));
    const Vector3 before = fx->GetTransform()->Position();
    Runtime::Step();
    EXPECT_EQ(fx->GetTransform()->Position(), before);  // a missing bone leaves it where it is
    EXPECT_TRUE(follower->SetBone("gem"));
    // SetBone only chooses the bone; the position is checked after the follower has had a step to
    // move.
    Runtime::Step();
    EXPECT_EQ(fx->GetTransform()->Position(), origin + Vector3(75.0f, 125.0f, 0.0f));
}

} // namespace
