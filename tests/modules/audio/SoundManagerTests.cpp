// The sound manager's plays, limits, switches, reasons, fades and per-frame reaping.
#include "tests/modules/audio/SoundFixture.h"

#include "engine/tween/Tweens.h"
#include "engine/types/Exceptions.h"
#include "tests/support/AllocationCounter.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace SoundTest;
using Engine::LogCapture;
using Engine::LogType;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Two records are kept apart on purpose. The finish callback holds its label by value, while the
// map goes by instance pointer. As the manager reuses copies, a later play may overwrite a map
// entry, yet each callback still reports the label it was started with.
class SoundManagerTest : public SoundTestBase {
protected:
    // Plays `key` under a label; the label is what the finish callback records.
    IAudioSourceWrapper* PlayLabelled(const std::string& key, const std::string& label)
    {
        // The callback runs later, from the manager's per-frame pass, so it must not refer to this
        // method's locals.
        IAudioSourceWrapper* instance =
            manager->Play(key, [this, label](IAudioSourceWrapper*) { finished.push_back(label); });
        // A silenced missing key answers null, which gets no label.
        if (instance) labels[instance] = label;
        return instance;
    }
    // The labels of the live active sounds, oldest first.
    std::vector<std::string> ActiveLabels() const
    {
        std::vector<std::string> out;
        // Dead handles are skipped. A live sound that was not started through PlayLabelled makes
        // at() throw, so tests using this should start their sounds that way.
        for (const auto& h : manager->ActiveSounds())
            if (AudioSourceWrapper* w = h.Get()) out.push_back(labels.at(w));
        return out;
    }

    std::map<IAudioSourceWrapper*, std::string> labels;
    std::vector<std::string> finished;
};

// ---------------------------------------------------------------- limits

struct LimitCase {
    const char* name;
    // This replaces the manager's whole limit table. A key not listed is held by the global limit
    // alone.
    std::map<std::string, int> keyLimits;
    // When set, a missing key makes Play answer null instead of throwing.
    bool silence;
    // Played one per frame beforehand: {key, label}.
    std::vector<std::pair<std::string, std::string>> before;
    // Played together in the next frame.
    std::vector<std::pair<std::string, std::string>> together;
    // The order counts: oldest first, as ActiveLabels returns them.
    std::vector<std::string> activeAfter;
    // Callbacks run by the frame after the plays.
    std::vector<std::string> finishedAfter;
};

// The labels run from a0 to a9. Ten plays fill the manager's default limit exactly: none of them
// pushes another out, but an eleventh does.
std::vector<std::pair<std::string, std::string>> TenLong()
{
    std::vector<std::pair<std::string, std::string>> plays;
    for (int i = 0; i < 10; ++i) plays.emplace_back("long", "a" + std::to_string(i));
    return plays;
}

// Room is made by stopping the newest sound that counts against the limit, not the oldest. With a0
// to a9 playing, "new" pushes out a9 and joins the end of the list. When n1 and n2 arrive in one
// frame, n1 pushes out a9 and n2 then pushes out n1, so the callbacks come as a9, n1.
TEST_F(SoundManagerTest, TheLimitsMakeRoomWithTheNewestSound)
{
    const std::vector<std::string> nineOld = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"};
    // The list is taken by value, so nineOld stays unchanged for the other cases.
    auto with = [](std::vector<std::string> list, const std::string& more) {
        list.push_back(more);
        return list;
    };
    // The silenced missing key still costs a9 its place, because room is made before the key is
    // looked up. With a limit of 2 on "hit", h3 displaces h2, the newest of its own key, while a0
    // and h1 play on.
    const LimitCase cases[] = {
        {"ten active and one more", {}, false, TenLong(), {{"long", "new"}}, with(nineOld, "new"), {"a9"}},
        {"two plays in one frame at the limit", {}, false, TenLong(), {{"long", "n1"}, {"long", "n2"}},
         with(nineOld, "n2"), {"a9", "n1"}},
        {"a silenced missing key at the limit", {}, true, TenLong(), {{"missing", "none"}}, nineOld, {"a9"}},
        {"a key limit of 1", {{"hit", 1}}, false, {{"hit", "h1"}}, {{"hit", "h2"}}, {"h2"}, {"h1"}},
        {"a key limit of 1, twice in one frame", {{"hit", 1}}, false, {}, {{"hit", "h1"}, {"hit", "h2"}}, {"h2"}, {"h1"}},
        {"a key limit below the global one", {{"hit", 2}}, false, {{"long", "a0"}, {"hit", "h1"}, {"hit", "h2"}},
         {{"hit", "h3"}}, {"a0", "h1", "h3"}, {"h2"}},
        {"the key limit counts only its own key", {{"hit", 1}}, false, {{"hit", "h1"}}, {{"long", "a0"}}, {"h1", "a0"}, {}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp, so each round closes the open one first and
        // leaves a new one for the framework's own TearDown. The two records belong to the test
        // and have to be cleared separately.
        TearDown();
        SetUp();
        labels.clear();
        finished.clear();
        AddClip("long", 60.0f);
        AddClip("hit", 60.0f);
        manager->silenceNoSoundExceptions = c.silence;
        manager->soundsLimiter = c.keyLimits;
        for (const auto& [key, label] : c.before) {
            PlayLabelled(key, label);
            Frames(1);
        }
        // Guards the starting point: if the earlier plays had already displaced something, the
        // expectations below would measure the wrong removals.
        ASSERT_TRUE(finished.empty());
        // No frame passes between these plays, so a displaced sound is merely queued for removal
        // and its callback has not run yet.
        for (const auto& [key, label] : c.together) PlayLabelled(key, label);
        Frames(1);
        EXPECT_THAT(ActiveLabels(), ElementsAreArray(c.activeAfter));
        EXPECT_THAT(finished, ElementsAreArray(c.finishedAfter)) << "the removed sounds' callbacks run in that frame";
        EXPECT_EQ(manager->ActiveSounds().size(), c.activeAfter.size());
        EXPECT_EQ(PlayingChildCount(), static_cast<int>(c.activeAfter.size()));
        // A displaced copy cannot be taken again before the pass, so each play in the same frame
        // needs a copy of its own. For n1 and n2 that makes 10 active plus 2 resting, 12 children.
        EXPECT_EQ(manager->GetTransform()->ChildCount(), static_cast<int>(c.activeAfter.size() + c.finishedAfter.size()))
            << "the removed instances rest for later plays";
    }
}

// The exception does not undo the removal: a9 is already stopped when the lookup fails, which
// leaves nine sounds and no new one.
TEST_F(SoundManagerTest, AnUnsilencedMissingKeyAtTheLimitThrowsAfterMakingRoom)
{
    AddClip("long", 60.0f);
    for (const auto& [key, label] : TenLong()) PlayLabelled(key, label);
    try {
        manager->Play("nope", nullptr);
        FAIL() << "no error";
    } catch (const Engine::KeyNotFoundException& e) {
        EXPECT_STREQ(e.what(), "Sound with key nope not found");
    }
    // The queued stop of a9 takes effect in this frame; before it, the callback would not have
    // been recorded.
    Frames(1);
    EXPECT_THAT(finished, ElementsAre("a9"));
    EXPECT_EQ(manager->ActiveSounds().size(), 9u);
}

TEST_F(SoundManagerTest, AddSoundKeepsOrReplacesAndSetsOnlyPositiveLimits)
{
    auto first = AddClip("k", 1.0f);
    auto other = std::make_shared<SoundConfig>();

    // The configuration and the limit are decided separately: the known key refuses the new
    // configuration but still takes the limit of 3.
    manager->AddSound("k", other, false, 3);
    EXPECT_EQ(manager->FindConfig("k"), first) << "kept";
    EXPECT_EQ(manager->soundsLimiter.at("k"), 3) << "yet the limit is set";
    // Zero and negative limits are ignored, so they can neither change nor clear a limit that was
    // set before.
    for (int limiter : {0, -1}) {
        manager->AddSound("k", other, false, limiter);
        EXPECT_EQ(manager->soundsLimiter.at("k"), 3) << limiter;
    }
    manager->AddSound("k", other, true, -1);
    EXPECT_EQ(manager->FindConfig("k"), other) << "replaced when asked";
    // The typed empty pointer selects the configuration overload, since AddSound also accepts a
    // clip. Even with replace on and a positive limit, nothing is stored.
    manager->AddSound("none", std::shared_ptr<Modules::Audio::ISoundConfig>(), true, 5);
    EXPECT_FALSE(manager->ContainsSound("none"));
    EXPECT_EQ(manager->soundsLimiter.count("none"), 0u) << "a missing configuration sets no limit either";

    auto clip = Engine::AudioClip::Create("c", 4410, 1, 44100);
    manager->AddSound("byClip", clip, false, -1);
    // Adding a bare clip wraps it in a configuration with default settings, which the next lines
    // pin down.
    auto made = manager->FindConfig("byClip");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Clip(), clip);
    EXPECT_EQ(made->priority, 128);
    EXPECT_FLOAT_EQ(made->maxDistance, 500.0f);
    EXPECT_EQ(made->soundType, SoundType::Common);

    // AddSoundAndPlay plays what the table holds and leaves the given clip aside.
    auto* played = Wrapper(manager->AddSoundAndPlay("byClip", Engine::AudioClip::Create("ignored", 10, 1, 44100), nullptr));
    ASSERT_TRUE(played);
    EXPECT_EQ(played->Source()->clip, clip);
}

// ---------------------------------------------------------------- switches, block, reasons

TEST_F(SoundManagerTest, AnInstanceIsAudibleOnlyWithItsSwitchOnUnblockedAndNoReason)
{
    // The loops cover all 16 combinations. A sound should be heard in just the two, one per type,
    // where its switch is on, nothing blocks and no reason is held.
    for (SoundType type : {SoundType::Common, SoundType::Music})
        for (bool switchOn : {true, false})
            for (bool blocked : {false, true})
                for (bool withReason : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "music " << (type == SoundType::Music) << ", switch " << switchOn
                                                    << ", blocked " << blocked << ", reason " << withReason);
                    TearDown();
                    SetUp();
                    AddClip("s", 60.0f, type, true);
                    auto* instance = Wrapper(manager->Play("s", nullptr));
                    ASSERT_TRUE(instance);
                    // The reason is set before the switches and the block change, so the test also
                    // shows that those changes do not wipe it out.
                    if (withReason) manager->Mute(instance, "A");
                    // Its own switch as the case says, the other one the opposite way.
                    const bool music = type == SoundType::Music;
                    // For music with its switch on, this turns sound effects off. A manager that
                    // consulted the wrong switch would then give the opposite result.
                    manager->SetIsSoundEnabled(music ? !switchOn : switchOn);
                    manager->SetIsMusicEnabled(music ? switchOn : !switchOn);
                    if (blocked) manager->SetBlocked(true, "ad");
                    EXPECT_EQ(instance->IsMuted(), !(switchOn && !blocked && !withReason));

                    // Lifting everything but the reason leaves only the reason.
                    manager->SetBlocked(false, "ad");
                    manager->SetIsSoundEnabled(true);
                    manager->SetIsMusicEnabled(true);
                    EXPECT_EQ(instance->IsMuted(), withReason);
                    // In the rounds without a reason this lifts something that was never held, and
                    // the sound must simply stay audible.
                    manager->Unmute(instance, "A");
                    EXPECT_FALSE(instance->IsMuted());
                }
}

// The block overlays the stored switches rather than overwriting them: the getters answer false
// while it lasts and true again afterwards, without anyone setting them anew.
TEST_F(SoundManagerTest, TheBlockHidesBothSwitchesAndGlobalUnmutingWaitsForIt)
{
    AddClip("hit", 60.0f);
    AddClip("theme", 60.0f, SoundType::Music, true);
    auto* hit = Wrapper(manager->Play("hit", nullptr));
    manager->SetBlocked(true, "Modules.Advertising.AdvertisingManager");
    EXPECT_FALSE(manager->IsSoundEnabled());
    EXPECT_FALSE(manager->IsMusicEnabled());
    auto* theme = Wrapper(manager->Play("theme", nullptr));
    EXPECT_TRUE(theme->IsMuted()) << "a sound started while blocked begins muted";

    // Lifting the global mute recomputes each sound from its effective switch instead of forcing
    // it audible, so under a block it changes nothing.
    manager->SetIsMutedGlobally(false);
    EXPECT_TRUE(hit->IsMuted() && theme->IsMuted()) << "still blocked";
    manager->SetBlocked(false, "Modules.Advertising.AdvertisingManager");
    EXPECT_TRUE(manager->IsSoundEnabled() && manager->IsMusicEnabled()) << "the stored switches come back";
    EXPECT_FALSE(hit->IsMuted());
    EXPECT_FALSE(theme->IsMuted());

    // The global mute acts on the flag alone. Since no reason is recorded, a single call with
    // false is enough to undo it.
    manager->SetIsMutedGlobally(true);
    EXPECT_TRUE(hit->IsMuted() && theme->IsMuted());
    EXPECT_TRUE(hit->MutedReasons().empty()) << "no reason is recorded";
    manager->SetIsMutedGlobally(false);
    EXPECT_FALSE(hit->IsMuted() || theme->IsMuted());
}

// An empty reason lifts none of the recorded ones. It asks for a recomputation, which follows the
// switch when the list of reasons is empty and leaves the sound muted when it is not.
TEST_F(SoundManagerTest, UnmuteWithAnEmptyReasonReappliesTheSwitchUnlessReasonsWait)
{
    AddClip("hit", 60.0f);
    auto* hit = Wrapper(manager->Play("hit", nullptr));
    manager->SetIsSoundEnabled(false);
    hit->Unmute("");
    EXPECT_TRUE(hit->IsMuted()) << "the switch is off";
    manager->SetIsSoundEnabled(true);
    // Setting the flag directly leaves no reason behind, so the next empty Unmute is free to clear
    // it.
    hit->SetIsMuted(true);
    hit->Unmute("");
    EXPECT_FALSE(hit->IsMuted()) << "the switch is on";
    // The same reason is given twice on purpose. Reasons are not counted, so the one Unmute("A")
    // below has to clear both.
    hit->Mute("A");
    hit->Mute("A");
    hit->Unmute("");
    EXPECT_TRUE(hit->IsMuted()) << "reasons pending";
    hit->Unmute("A");
    EXPECT_FALSE(hit->IsMuted()) << "every occurrence of the reason goes";
}

TEST_F(SoundManagerTest, PauseReasonsHoldUntilTheLastIsLifted)
{
    // The last field is the state expected right after the step, not at the end of the case.
    struct Step {
        bool pause;
        const char* reason;
        bool pausedAfter;
    };
    // The rows show two different reasons that both have to go, a repeated reason lifted by one
    // call, an empty unpause that cannot lift "A", and an empty pause that does hold until an
    // empty unpause.
    const std::vector<std::vector<Step>> cases = {
        {{true, "A", true}, {true, "B", true}, {false, "A", true}, {false, "B", false}},
        {{true, "A", true}, {true, "A", true}, {false, "A", false}},
        {{true, "A", true}, {false, "", true}, {false, "A", false}},
        {{true, "", true}, {false, "", false}},
    };
    AddClip("theme", 60.0f, SoundType::Music, true);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        // Earlier rounds are not stopped, so four themes are playing by the time PauseAll is
        // reached, still under the global limit.
        auto* theme = Wrapper(manager->Play("theme", nullptr));
        Frames(2);
        for (const Step& step : cases[c]) {
            if (step.pause) manager->Pause(theme, step.reason);
            else manager->Unpause(theme, step.reason);
            EXPECT_EQ(theme->Source()->IsPaused(), step.pausedAfter) << (step.pause ? "pause " : "unpause ") << step.reason;
            EXPECT_EQ(theme->IsPlayingRequested(), !step.pausedAfter);
        }
        // Every case ends unpaused, so playback time must move again. The 60 s clip is far from
        // wrapping, which would make the time jump back.
        const float time = theme->Time();
        Frames(3);
        EXPECT_GT(theme->Time(), time) << "playing on";
    }
    manager->PauseAll("menu");
    for (const auto& h : manager->ActiveSounds()) EXPECT_TRUE(h->Source()->IsPaused());
    manager->UnpauseAll("menu");
    for (const auto& h : manager->ActiveSounds()) EXPECT_FALSE(h->Source()->IsPaused());
}

// ---------------------------------------------------------------- fades

TEST_F(SoundManagerTest, AKeyedFadeRunsOnRealTimeAndCallsBackOnceWhenTheFadeEnds)
{
    AddClip("swell", 1.0f);
    // With scaled time standing still, a fade driven by it would not move at all, so progress
    // below proves that real time is used.
    Engine::Time::SetTimeScale(0.0f);
    int calls = 0;
    IAudioSourceWrapper* handed = nullptr;
    // This callback belongs to the fade, not to the end of playback, and receives the faded
    // instance.
    auto* swell = Wrapper(manager->PlaySoundWithFade("swell", 0.8f, 0.5f, [&](IAudioSourceWrapper* w) {
        ++calls;
        handed = w;
    }));
    ASSERT_TRUE(swell);
    EXPECT_EQ(manager->ActiveSounds().size(), 1u) << "a keyed fade is active";
    EXPECT_FLOAT_EQ(swell->Volume(), 0.0f) << "it starts from silence";
    EXPECT_TRUE(swell->Source()->IsPlaying());

    // The volume follows the tween library's default progress, step by step.
    float progress = 0.0f;
    // This reference tween starts in the same frame with the same 0.5 s length, and
    // SetUpdate(true) also puts it on unscaled time. The expected volume is then 0.8 times its
    // progress, without spelling out the easing curve here.
    Engine::Tweens::To([] { return 0.0f; }, [&progress](float p) { progress = p; }, 1.0f, 0.5f)->SetUpdate(true);
    float last = 0.0f;
    // Thirty frames of 1/60 s are exactly the 0.5 s of the fade, so the target volume and the
    // callback are due at the end of the loop.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        EXPECT_NEAR(swell->Volume(), 0.8f * progress, 1e-6f) << "frame " << i;
        EXPECT_GE(swell->Volume(), last);
        last = swell->Volume();
    }
    EXPECT_NEAR(swell->Volume(), 0.8f, 1e-6f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handed, swell);
    Engine::Time::SetTimeScale(1.0f);
    // These 60 frames by themselves cover the clip's one second.
    Frames(60);
    EXPECT_TRUE(manager->ActiveSounds().empty()) << "played out and reaped";
    EXPECT_EQ(calls, 1) << "not called again at the end of playback";
}

TEST_F(SoundManagerTest, AFadeOutRemovesAnActiveSoundAndLeavesAnOwnedOneSilent)
{
    AddClip("theme", 60.0f, SoundType::Music, true);
    auto* active = Wrapper(manager->Play("theme", nullptr));
    // InstantiateSound hands over an instance that the manager does not list as active. It belongs
    // to the caller, who also has to start it.
    auto* owned = Wrapper(manager->InstantiateSound("theme", Engine::Vector3::zero, nullptr));
    ASSERT_TRUE(active && owned);
    // Handles are taken while both plays are live, because they can later tell whether a play has
    // ended, which a raw pointer cannot.
    const SoundHandle activeHandle(active), ownedHandle(owned);
    manager->Play(owned);
    // The fade has to start from the current volume, so the checks below compare with 0.6 rather
    // than with full volume.
    active->SetVolume(0.6f);
    int activeDone = 0, ownedDone = 0;
    Engine::Time::SetTimeScale(0.0f);
    manager->StopSoundWithFade(active, 0.25f, [&] { ++activeDone; });
    manager->StopSoundWithFade(owned, 0.25f, [&] { ++ownedDone; });
    // The fade takes 0.25 s, or 15 frames. Seven frames land in the middle, and the ten that
    // follow pass its end.
    Frames(7);
    EXPECT_GT(active->Volume(), 0.0f);
    EXPECT_LT(active->Volume(), 0.6f);
    Frames(10);
    EXPECT_EQ(activeDone, 1);
    EXPECT_EQ(ownedDone, 1);
    // The end of the fade stops the active sound, but a later pass has to reap it before its
    // handle goes dead.
    Frames(2);
    EXPECT_FALSE(activeHandle.IsAlive()) << "the manager's own sound has ended";
    ASSERT_TRUE(ownedHandle.IsAlive()) << "the caller's stays";
    EXPECT_FLOAT_EQ(ownedHandle->Volume(), 0.0f);
    EXPECT_TRUE(manager->ActiveSounds().empty());
}

// ---------------------------------------------------------------- per-frame pass

TEST_F(SoundManagerTest, ThePassReapsEndedSoundsWithTheirCallbacksAndDropsDestroyedOnes)
{
    AddClip("short", 0.1f);
    AddClip("loop", 0.1f, SoundType::Common, true);
    PlayLabelled("short", "short");
    PlayLabelled("loop", "loop");
    auto* gone = PlayLabelled("short", "gone");
    // The object is destroyed behind the manager's back, so the pass meets a handle with no sound
    // behind it.
    Engine::Destroy(Wrapper(gone)->GetGameObject());
    // Thirty frames are 0.5 s, five times the length of the 0.1 s clips, so the short sound is
    // long over and the loop has gone round several times.
    Frames(30);
    EXPECT_THAT(finished, ElementsAre("short")) << "ended once; a destroyed one is dropped without its callback";
    EXPECT_THAT(ActiveLabels(), ElementsAre("loop")) << "a looping sound never ends by itself";

    // StopAll queues every active sound; the next frame reaps them with their callbacks.
    PlayLabelled("short", "s2");
    manager->StopAll();
    EXPECT_EQ(manager->ActiveSounds().size(), 2u) << "nothing is destroyed before the pass";
    Frames(1);
    // The pass works from the oldest sound to the newest, so "loop" reports before "s2".
    EXPECT_THAT(finished, ElementsAre("short", "loop", "s2"));
    EXPECT_TRUE(manager->ActiveSounds().empty());
}

// The callback changes the manager's list while the pass is working through it, then throws. The
// new sound must survive that pass, and the exception must end up in the log instead of leaving
// the frame.
TEST_F(SoundManagerTest, AFinishCallbackMayPlayAndStopWhileThePassRuns)
{
    AddClip("short", 0.1f);
    AddClip("long", 60.0f);
    IAudioSourceWrapper* next = nullptr;
    // The locals are captured by reference, which works because the callback runs inside this
    // test's own frames.
    manager->Play("short", [&](IAudioSourceWrapper*) {
        next = manager->Play("long", nullptr);
        EXPECT_TRUE(manager->Stop(next));
        throw std::runtime_error("a failing callback");
    });
    LogCapture log;
    // The loop ends in the very frame in which the callback ran, so the checks below see the state
    // right after that pass. The bound of 30 keeps a callback that never comes from hanging the
    // test.
    for (int i = 0; i < 30 && !next; ++i) Frames(1);
    ASSERT_TRUE(next);
    EXPECT_TRUE(log.Contains(LogType::Error, "[SoundManager] A finish callback failed: a failing callback"));
    EXPECT_EQ(manager->ActiveSounds().size(), 1u) << "the stop waits for the next pass";
    // The stop requested inside the callback is carried out by this next pass.
    Frames(1);
    EXPECT_TRUE(manager->ActiveSounds().empty());
    EXPECT_EQ(PlayingChildCount(), 0);
}

// ---------------------------------------------------------------- placing

TEST_F(SoundManagerTest, PlacingFromTheTemplateKeepsTheManagerFoundAndAnswersAMissingTemplate)
{
    // With a manager in place the call answers true and leaves it alone; it does not need a
    // template for that.
    EXPECT_TRUE(SoundManager::PlaceFromTemplate());
    EXPECT_EQ(SoundManager::InstanceIfExist(), manager) << "no second manager";
    // An ordinary Destroy could leave the object around until later in the frame, and the call
    // below would still find a manager.
    Engine::DestroyImmediate(manager->GetGameObject());
    // The fixture's pointer would otherwise refer to a destroyed component.
    manager = nullptr;
    LogCapture log;
    EXPECT_FALSE(SoundManager::PlaceFromTemplate()) << "this test's content has no template";
    EXPECT_FALSE(SoundManager::HasFoundInstance());
}

// ---------------------------------------------------------------- reuse

TEST_F(SoundManagerTest, AnEndedSoundsCopyPlaysItsKeyAgainAsAFreshCopy)
{
    auto config = AddClip("hit", 0.1f);
    // Volume and pitch differ from 1 and from the values left on the first play, so the checks on
    // the second play show that they were read from the configuration again.
    config->volume = 0.4f;
    config->pitch = 1.5f;
    std::vector<std::string> calls;
    auto* first = Wrapper(manager->Play("hit", Engine::Vector3(1, 0, 0), [&](IAudioSourceWrapper*) { calls.push_back("first"); }));
    ASSERT_TRUE(first);
    // Everything a caller or the manager can leave behind on a play.
    manager->Pause(first, "P");
    manager->Mute(first, "M");
    first->SetVolume(0.9f);
    first->SetLoop(true);
    first->Source()->pitch = 3.0f;
    first->Source()->bypassEffects = true;
    // Moved away from the manager, the copy would be lost for reuse unless the reap brings it back
    // under its holder.
    first->GetTransform()->SetParent(Engine::GameObject::Create("Elsewhere")->GetTransform(), false);
    first->GetTransform()->SetLocalScale(Engine::Vector3(2, 2, 2));
    ASSERT_TRUE(manager->Stop(first));
    Frames(1);
    ASSERT_THAT(calls, ElementsAre("first"));
    EXPECT_FALSE(first->GetGameObject()->ActiveSelf()) << "resting, switched off";
    EXPECT_FALSE(first->Source()->IsPlaying());
    EXPECT_EQ(first->GetTransform()->Parent(), manager->GetTransform());

    auto* second = Wrapper(manager->Play("hit", Engine::Vector3(0, 2, 0), [&](IAudioSourceWrapper*) { calls.push_back("second"); }));
    // The rest of the test has meaning just when it is the same object. On a new copy, the clean
    // state below would prove nothing.
    ASSERT_EQ(second, first) << "the key's resting copy is taken";
    EXPECT_TRUE(second->GetGameObject()->ActiveSelf());
    EXPECT_EQ(second->GetTransform()->Parent(), manager->GetTransform());
    EXPECT_EQ(second->GetTransform()->Position(), Engine::Vector3(0, 2, 0));
    EXPECT_EQ(second->GetTransform()->LocalScale(), Engine::Vector3::one);
    EXPECT_TRUE(second->MutedReasons().empty());
    EXPECT_TRUE(second->PausedReasons().empty());
    EXPECT_FALSE(second->IsMuted());
    EXPECT_TRUE(second->Source()->IsPlaying());
    // A reused wrapper has already been through its start once, so this flag has to be reset for
    // the copy to count as new.
    EXPECT_FALSE(second->DidStart());
    EXPECT_FLOAT_EQ(second->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(second->Source()->pitch, 1.5f);
    EXPECT_FALSE(second->Loop());
    EXPECT_FALSE(second->Source()->bypassEffects) << "the template's setting, not the last play's";
    // Half a second is ample for a 0.1 s clip, which ends sooner still at pitch 1.5.
    Frames(30);
    EXPECT_THAT(calls, ElementsAre("first", "second")) << "played out once, with only its own callback";
    EXPECT_EQ(manager->StartedCount(), 2);
    // Two plays were started, but the first was reaped before the second began, so no more than
    // one was active at a time.
    EXPECT_EQ(manager->PeakActiveCount(), 1);
}

// A copy outlives its plays, so the pointer of an ended play may later point to a different one.
// Handles stand for a single play and go dead with it. Fades are tied to the play they were
// started on, even when they are still running after the copy has been taken again.
TEST_F(SoundManagerTest, WhatWasMeantForAnEndedPlayNeverReachesTheNextPlayOfItsCopy)
{
    AddClip("long", 60.0f);
    int fadedIn = 0, fadedOut = 0;
    auto* first = Wrapper(manager->PlaySoundWithFade("long", 1.0f, 0.5f, [&](IAudioSourceWrapper*) { ++fadedIn; }));
    ASSERT_TRUE(first);
    const SoundHandle firstPlay(first);
    // Both fades are now running on the same play, and the stop on the next line ends it before
    // either has finished.
    manager->StopSoundWithFade(first, 0.5f, [&] { ++fadedOut; });
    ASSERT_TRUE(manager->Stop(first));
    Frames(1);
    EXPECT_FALSE(firstPlay.IsAlive()) << "the play has ended";
    // Resting, the copy is passed by as an instance that is gone.
    EXPECT_FALSE(manager->Stop(first));
    manager->Mute(first, "late");
    manager->Pause(first, "late");

    auto* second = Wrapper(manager->Play("long", nullptr));
    // From here on the raw pointer names the second play. The first can be addressed solely
    // through firstPlay, which now resolves to null.
    ASSERT_EQ(second, first);
    EXPECT_TRUE(second->MutedReasons().empty());
    EXPECT_TRUE(second->PausedReasons().empty());
    // The first play's fades run to their end on the copy now playing again.
    Frames(40);
    // Forty frames are about 0.67 s, past the end of both 0.5 s fades. The two callbacks differ:
    // the fade-in would hand out an instance and stays quiet, while the fade-out hands out none
    // and still reports.
    EXPECT_EQ(fadedIn, 0) << "an ended play is not handed out";
    EXPECT_EQ(fadedOut, 1) << "the caller still hears its fade end";
    EXPECT_FLOAT_EQ(second->Volume(), 1.0f) << "neither fade turned the new play";
    // What the first play's caller kept resolves to nothing.
    EXPECT_FALSE(manager->Stop(firstPlay.Get()));
    manager->Mute(firstPlay.Get(), "late");
    Frames(2);
    ASSERT_EQ(manager->ActiveSounds().size(), 1u) << "the fade's end did not stop the new play";
    EXPECT_EQ(manager->ActiveSounds()[0].Get(), second);
    EXPECT_TRUE(second->Source()->IsPlaying());
    EXPECT_FALSE(second->IsMuted());
}

// Heap use is measured on the third round, when the copies and lists have already grown to the
// size this load needs. The measured stretch covers plays, a displacement, reasons, stops and the
// reap.
TEST_F(SoundManagerTest, AWarmPlayAndItsReapTakeNoHeap)
{
    AddClip("hit", 60.0f);
    // With a limit of 2 and three plays in one frame, the round also goes through the path that
    // displaces a sound.
    manager->soundsLimiter["hit"] = 2;
    auto fight = [&] {
        // The third play makes room with the second; reasons come and go; all are reaped.
        for (int i = 0; i < 3; ++i) manager->Play("hit", Engine::Vector3(static_cast<float>(i), 0, 0), nullptr);
        Frames(1);
        for (const SoundHandle& sound : manager->ActiveSounds()) {
            manager->Mute(sound.Get(), "pause menu");
            manager->Pause(sound.Get(), "pause menu");
        }
        manager->StopAll();
        Frames(1);
    };
    // Two warm-up rounds fill whatever is kept between plays. Measuring the first would count the
    // making of the copies.
    fight();
    fight();
    const long before = AllocationCount();
    fight();
    EXPECT_EQ(AllocationCount() - before, 0);
    // Three rounds of three plays each; the displaced sounds count as started too.
    EXPECT_EQ(manager->StartedCount(), 9);
    // The displaced sound holds its copy until the pass, so three are needed at once although the
    // limit is 2. Later rounds reuse them.
    EXPECT_EQ(manager->GetTransform()->ChildCount(), 3) << "as many copies as were ever in play at once";
}

TEST_F(SoundManagerTest, AfterTheHeadroomMorePlaysOfAKeyAtOnceThanEverTakeNoHeap)
{
    AddClip("hit", 60.0f);
    AddClip("other", 60.0f);
    // The small limit keeps the arithmetic short and is one of the terms in the number of copies
    // expected below.
    manager->maxSoundsCount = 4;
    // The plays land in one frame and the pass follows, so those beyond the limit displace one
    // another before any copy comes free.
    auto play = [&](const std::string& key, int count) {
        for (int i = 0; i < count; ++i) manager->Play(key, nullptr);
        Frames(1);
    };
    auto stop = [&] {
        manager->StopAll();
        Frames(1);
    };
    auto copiesOf = [&](const std::string& key) {
        int count = 0;
        const Engine::Transform* holder = manager->GetTransform();
        // Copies are told apart by name, as each child of the manager carries the key it was made
        // for.
        for (int i = 0; i < holder->ChildCount(); ++i) count += holder->GetChild(i)->GetGameObject()->Name() == key ? 1 : 0;
        return count;
    };
    play("hit", 3);
    stop();
    manager->AddHeadroom();
    // The sum is 3 + 2 + 4 = 9, which is also what the measured run needs at its busiest.
    EXPECT_EQ(copiesOf("hit"), 9) << "three in play at most, two more, and one for each sound the limit lets live";
    // The engine's own lists meet as many sounds at once as the run below, under another key.
    play("other", 4);
    // Four survivors plus five new plays occupy nine copies until the pass, the same load that
    // "hit" meets in the measured run.
    play("other", 5);
    stop();
    const long before = AllocationCount();
    // The limit's survivors still play while a burst a little larger than any before lands.
    play("hit", 4);
    // Each of the five takes a resting copy and displaces the newest sound, while the displaced
    // ones stay occupied until the frame ends. That makes 4 + 5 = 9, so the headroom is just used
    // up.
    play("hit", 5);
    EXPECT_EQ(manager->ActiveSounds().size(), 4u);
    stop();
    EXPECT_EQ(AllocationCount() - before, 0);
    // The count is unchanged, so no copy was made during the measured run.
    EXPECT_EQ(copiesOf("hit"), 9);
    EXPECT_EQ(PlayingChildCount(), 0);
}

// ---------------------------------------------------------------- bad arguments

class ForeignInstance final : public IAudioSourceWrapper {
public:
    // Reporting itself valid and not done means the manager cannot turn this instance away as an
    // ended one; it has to notice that it is of another kind.
    bool IsValid() const override { return true; }
    bool IsDone() const override { return false; }
    const FinishCallback& FinishPlayCallback() const override { return callback; }
    Engine::AudioSource* Source() const override { return nullptr; }
    float Time() const override { return 0; }
    bool IsMuted() const override { return muted; }
    // The write is recorded so the test can show that muting left the instance alone.
    void SetIsMuted(bool value) override { muted = value; }
    float Volume() const override { return 1; }
    // Volume changes are counted rather than stored, which exposes a fade that writes to a foreign
    // instance.
    void SetVolume(float) override { ++touched; }
    bool Loop() const override { return false; }
    void SetLoop(bool) override {}
    // FinishPlayCallback returns a reference, so it needs a member that lives as long as the
    // instance.
    FinishCallback callback;
    bool muted = false;
    int touched = 0;
};

// The same calls are made with null and with a foreign implementation, and both have to be ignored
// without an exception, a callback or a change to the instance.
TEST_F(SoundManagerTest, InstanceArgumentsOfNoneOrAnotherKindDoNothing)
{
    ForeignInstance foreign;
    for (IAudioSourceWrapper* instance : {static_cast<IAudioSourceWrapper*>(nullptr), static_cast<IAudioSourceWrapper*>(&foreign)}) {
        EXPECT_FALSE(manager->Stop(instance));
        manager->Play(instance);
        manager->Pause(instance, "A");
        manager->Unpause(instance, "A");
        manager->Mute(instance, "A");
        manager->Unmute(instance, "A");
        manager->SetMuted(instance, true, "A");
        int called = 0;
        manager->PlaySoundWithFade(instance, 1.0f, 0.1f, [&](IAudioSourceWrapper*) { ++called; });
        manager->StopSoundWithFade(instance, 0.1f, [&] { ++called; });
        // Ten frames outlast the 0.1 s fades, so a callback that was wrongly scheduled would have
        // run by now.
        Frames(10);
        EXPECT_EQ(called, 0);
    }
    EXPECT_FALSE(foreign.muted);
    EXPECT_EQ(foreign.touched, 0);
    AddClip("long", 60.0f);
    // This instance is of the right kind, yet Stop refuses it because it was handed to the caller
    // and is not among the manager's active sounds.
    auto* owned = manager->InstantiateSound("long", Engine::Vector3::zero, nullptr);
    EXPECT_FALSE(manager->Stop(owned)) << "an instance the manager does not own";
}

TEST_F(SoundManagerTest, KeysAndConfigurationsWithoutSoundFailOrPassSilently)
{
    // The key is known but its configuration has neither a clip nor a link, which leads to a
    // different exception than an unknown key.
    manager->AddSound("empty", std::make_shared<SoundConfig>(), false, -1);
    try {
        manager->Play("empty", nullptr);
        FAIL() << "no error";
    } catch (const Engine::NullReferenceException& e) {
        EXPECT_STREQ(e.what(), "SoundConfig with key empty has no sound");
    }
    // This failure also enters "nope" in the missing keys checked further down.
    EXPECT_THROW(manager->InstantiateSound("nope", Engine::Vector3::zero, nullptr), Engine::KeyNotFoundException);

    manager->silenceNoSoundExceptions = true;
    // The capture starts here, so it counts the warnings of the silenced plays alone.
    LogCapture log;
    EXPECT_EQ(manager->Play("gone", nullptr), nullptr);
    EXPECT_EQ(manager->Play("gone", nullptr), nullptr);
    EXPECT_EQ(manager->Play("other", nullptr), nullptr);
    EXPECT_EQ(log.Count(LogType::Warning), 2u) << "one warning per missing key";
    EXPECT_TRUE(log.Contains(LogType::Warning, "Sound with key gone not found"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Sound with key other not found"));
    // Keys are listed once each, in the order they were first missed: "gone" was tried twice and
    // appears once.
    EXPECT_THAT(manager->MissingKeys(), ElementsAre("nope", "gone", "other")) << "counted thrown or silenced";

    // Silenced, a configuration without a clip starts an instance that can never sound:
    // it ends at the next pass instead of holding a place for ever.
    int finished = 0;
    auto* silent = manager->Play("empty", [&](IAudioSourceWrapper*) { ++finished; });
    ASSERT_TRUE(silent);
    // The instance counts as done from the start, so the next pass reaps it and still runs its
    // callback.
    EXPECT_TRUE(silent->IsDone());
    Frames(1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(manager->ActiveSounds().empty());
}

// TryPlay answers what Play throws, and otherwise plays as Play does.
struct TryPlayCase {
    const char* name;
    const char* key;
    bool silence;
    // Silencing affects the two faults differently: an unknown key is reported either way, while a
    // configuration without a clip reports None when silenced, because an instance is then
    // started.
    SoundManager::PlayFault fault;
    // This says whether an instance comes back, not whether it can be heard: the silenced "empty"
    // case counts as playing.
    bool plays;
};

TEST_F(SoundManagerTest, TryPlayAnswersTheFaultsPlayThrows)
{
    using Fault = SoundManager::PlayFault;
    const TryPlayCase cases[] = {
        {"a key with a clip", "hit", false, Fault::None, true},
        {"an unknown key", "nope", false, Fault::UnknownKey, false},
        {"an unknown key, silenced", "nope", true, Fault::UnknownKey, false},
        {"a configuration without a clip", "empty", false, Fault::NoClip, false},
        {"a configuration without a clip, silenced", "empty", true, Fault::None, true},
    };
    for (const TryPlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddClip("hit", 60.0f);
        manager->AddSound("empty", std::make_shared<SoundConfig>(), false, -1);
        manager->silenceNoSoundExceptions = c.silence;
        SoundManager::PlayFault fault = Fault::None;
        IAudioSourceWrapper* instance = nullptr;
        // TryPlay reports through its last argument, so even the cases that make Play throw have
        // to pass here without an exception.
        ASSERT_NO_THROW(instance = manager->TryPlay(c.key, Engine::Vector3::zero, nullptr, fault));
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(instance != nullptr, c.plays);
        // Read before the Play call below, which may add a sound of its own.
        EXPECT_EQ(manager->ActiveSounds().size(), c.plays ? 1u : 0u);
        EXPECT_EQ(manager->MissingKeys().size(), c.fault == Fault::UnknownKey ? 1u : 0u) << "an unknown key is noted";
        // Play fails the same way, thrown unless silenced.
        if (c.fault == Fault::None || c.silence)
            EXPECT_NO_THROW(manager->Play(c.key, nullptr));
        else if (c.fault == Fault::UnknownKey)
            EXPECT_THROW(manager->Play(c.key, nullptr), Engine::KeyNotFoundException);
        else
            EXPECT_THROW(manager->Play(c.key, nullptr), Engine::NullReferenceException);
    }
}

TEST_F(SoundManagerTest, ATemplateWithoutItsWrapperOrSourceIsNamedOnceAndPlaysNothing)
{
    AddClip("hit", 1.0f);
    Engine::GameObject* bare = MakeTemplate();
    bare->SetName("BareTemplate");
    // The wrapper itself stays on the template and just loses its source, which is already enough
    // to make the template unusable.
    bare->GetComponent<AudioSourceWrapper>()->source = nullptr;
    manager->audioSourceWrapperTemplate = bare;
    LogCapture log;
    EXPECT_EQ(manager->Play("hit", nullptr), nullptr);
    EXPECT_EQ(manager->Play("hit", nullptr), nullptr);
    // Both plays fail, but the error is logged once, so a broken template does not fill the log on
    // each play.
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_TRUE(log.Contains(LogType::Error, "The template 'BareTemplate' has no AudioSourceWrapper with an audio source"));
    // No half-built copy is left under the manager after the failure.
    EXPECT_EQ(manager->GetTransform()->ChildCount(), 0);
    EXPECT_TRUE(manager->ActiveSounds().empty());
}

TEST_F(SoundManagerTest, TheCountsNameStartsPeakAndMissingKeys)
{
    AddClip("short", 0.1f);
    manager->silenceNoSoundExceptions = true;
    // The three plays share a frame and are active together, which sets the peak.
    for (int i = 0; i < 3; ++i) manager->Play("short", nullptr);
    manager->Play("missing", nullptr);
    Frames(60);
    // By now the first three have been reaped. This fourth start raises the total to 4 but leaves
    // the peak at 3, and the missing key was not counted as a start.
    manager->Play("short", nullptr);
    Frames(1);
    EXPECT_EQ(manager->CountsText(), "sounds: 4 started, peak 3 active, 1 missing keys");
}

} // namespace
