// Sound objects of the older module: the fader, pause sources, stops, overlap and the
// object's way back to its pool.
#include "tests/modules/audio/LegacySoundFixture.h"

using namespace LegacySoundTest;

namespace {

// ---------------------------------------------------------------- fader

struct FaderCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    // Applied in order: 'i' FadeIn(a), 'o' FadeOut(a), 'e' SetElapsed(a).
    std::vector<std::pair<char, float>> steps;
    // Expected value after the last step; nothing is checked between steps.
    float fade;
    bool fading;
};

class SoundFaderTest : public testing::TestWithParam<FaderCase> {};

TEST_P(SoundFaderTest, FadeValue)
{
    SoundFader fader;
    for (const auto& [op, arg] : GetParam().steps) {
        // A letter other than 'i' or 'o' ends up as SetElapsed, so a new kind of step needs its
        // own branch here.
        if (op == 'i') fader.FadeIn(arg);
        else if (op == 'o') fader.FadeOut(arg);
        else fader.SetElapsed(arg);
    }
    EXPECT_FLOAT_EQ(fader.Fade(), GetParam().fade);
    EXPECT_EQ(fader.IsFading(), GetParam().fading);
}

// The fade-out cases show where a fade starts. Fading in over 1 s and read at 0.4 s gives 0.4; a 1
// s fade-out then runs from 0.4 to 0, so at 0.5 s it is 0.4 * 0.5 = 0.2. From an idle fader it
// runs from 1, hence 0.75 after 0.25 s.
INSTANTIATE_TEST_SUITE_P(
    Fades, SoundFaderTest,
    testing::Values(FaderCase{"Fresh", {}, 1.0f, false},
                    FaderCase{"ZeroDurationInIsItsTarget", {{'i', 0.0f}}, 1.0f, false},
                    FaderCase{"ZeroDurationOutIsItsTarget", {{'o', 0.0f}}, 0.0f, false},
                    FaderCase{"InHalfway", {{'i', 2.0f}, {'e', 1.0f}}, 0.5f, true},
                    FaderCase{"OutFromFullWhenIdle", {{'o', 1.0f}, {'e', 0.25f}}, 0.75f, true},
                    FaderCase{"OutDuringInStartsAtTheCurrentValue", {{'i', 1.0f}, {'e', 0.4f}, {'o', 1.0f}}, 0.4f, true},
                    FaderCase{"OutDuringInGoesDown", {{'i', 1.0f}, {'e', 0.4f}, {'o', 1.0f}, {'e', 0.5f}}, 0.2f, true},
                    FaderCase{"PastTheEndIsClamped", {{'i', 1.0f}, {'e', 3.0f}}, 1.0f, false}),
    [](const testing::TestParamInfo<FaderCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- objects

class SoundObjectTest : public LegacySoundTest {
protected:
    // Registers a new "hit" item on each call, so a test that wants a second sound calls
    // SoundsManager::Play itself rather than adding a duplicate name. A failed play is reported
    // but still returned as null.
    SoundObject* PlayHit(Variant variant = {})
    {
        AddItem(effects, "hit", {variant});
        SoundObject* o = SoundsManager::Play("hit");
        EXPECT_NE(o, nullptr);
        return o;
    }
};

TEST_F(SoundObjectTest, AFadeInRampsTheSourceVolumeOverScaledTime)
{
    SoundObject* o = PlayHit({.fadeIn = 0.25f});
    Engine::AudioSource* source = SourceOf(o);
    ASSERT_TRUE(source && source->IsPlaying());
    EXPECT_FLOAT_EQ(source->volume, 0.0f);
    // A frame is 1/32 s, so 4 frames are 0.125 s, half of the 0.25 s fade; the next 6 pass its
    // end.
    Frames(4);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    Frames(6);
    EXPECT_FLOAT_EQ(source->volume, 1.0f);
    EXPECT_FALSE(o->Fader().IsFading());
}

TEST_F(SoundObjectTest, OnlyTheLastPauseSourceResumesAfterItsFadeIn)
{
    SoundObject* o = PlayHit();
    o->Pause(true, "A", 0.0f);
    o->Pause(true, "B", 0.0f);
    Frames(3);
    ASSERT_TRUE(o->IsPaused());
    EXPECT_TRUE(SourceOf(o)->IsPaused());
    // "C" never paused the object, so lifting it must not release the holds of "A" or "B".
    o->Pause(false, "C", 0.0f);
    o->Pause(false, "A", 0.0f);
    Frames(3);
    EXPECT_TRUE(o->IsPaused()) << "B still holds it";
    // The fade back takes 8 frames: after 4 the object still reports paused, after 10 it has
    // resumed.
    o->Pause(false, "B", 0.25f);
    Frames(4);
    EXPECT_TRUE(o->IsPaused()) << "paused while it fades back in";
    Frames(6);
    EXPECT_FALSE(o->IsPaused());
    EXPECT_TRUE(SourceOf(o)->IsPlaying());
    Frames(2);
    EXPECT_FALSE(IsResting(o)) << "a resumed object plays on";
}

TEST_F(SoundObjectTest, StoppingAPausedObjectStopsAtOnce)
{
    SoundObject* o = PlayHit();
    o->Pause(true, "A", 0.0f);
    Frames(3);
    ASSERT_TRUE(o->IsPaused());
    // Honouring the 0.5 s fade would take 16 frames; the checks below run before a single frame
    // has passed.
    o->Stop(0.5f);
    EXPECT_FALSE(o->IsPaused());
    EXPECT_FALSE(o->IsPlaying());
    EXPECT_FALSE(SourceOf(o)->IsPlaying());
    Frames(1);
    EXPECT_TRUE(IsResting(o));
}

TEST_F(SoundObjectTest, AfterAStopFurtherStopsAndPausesAreIgnored)
{
    SoundObject* o = PlayHit();
    o->Stop(0.5f);
    // A zero fade-out would silence the object at once if the second stop counted.
    o->Stop(0.0f);
    EXPECT_TRUE(o->IsPlaying()) << "the first stop's fade-out goes on";
    o->Pause(true, "A", 0.0f);
    Frames(3);
    EXPECT_FALSE(o->IsPaused());
    EXPECT_TRUE(o->PauseSources().empty());
    // With the 3 frames above this makes 19, or 0.59 s, past the 0.5 s fade-out.
    Frames(16);
    EXPECT_TRUE(IsResting(o));
}

TEST_F(SoundObjectTest, AnOverlapStartsTheNextCopyAndFadesThisOneOut)
{
    AddItem(effects, "engine", {{.seconds = 5.0f, .fadeOut = 0.5f}});
    effects->AudioItems.back()->OverlapTime = 3.0f;
    SoundObject* first = SoundsManager::Play("engine");
    ASSERT_NE(first, nullptr);
    Frames(96); // 3 s of playing time, not more
    EXPECT_EQ(SoundsManager::GetPlayingAudioObjects("engine", false).size(), 1u);
    // The overlap needs more than 3 s of playing time, so frame 97 is the first to start the copy.
    Frames(1);
    const auto playing = SoundsManager::GetPlayingAudioObjects("engine", false);
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_EQ(playing[0], first);
    EXPECT_TRUE(first->IsStopped());
    EXPECT_EQ(first->Fader().fadeDuration, 0.5f);
    EXPECT_FALSE(playing[1]->IsStopped());
    EXPECT_EQ(playing[1]->GetTransform()->Parent(), managerObject->GetTransform());
    Frames(20);
    EXPECT_TRUE(IsResting(first));
    EXPECT_EQ(SoundsManager::GetPlayingAudioObjects("engine", false).size(), 1u);
}

TEST_F(SoundObjectTest, APlayingDurationThatRanOutReturnsTheObject)
{
    SoundObject* o = PlayHit();
    o->SetPlayingDuration(0.25f);
    // Exactly 0.25 s has passed after 8 frames, and the object may still be out; two more must
    // bring it back.
    Frames(8);
    EXPECT_FALSE(IsResting(o));
    Frames(2);
    EXPECT_TRUE(IsResting(o));
}

TEST_F(SoundObjectTest, AFinishedObjectGoesBackToItsPoolAndAReusedOneAnswersStopsAgain)
{
    SoundObject* o = PlayHit({.seconds = 0.25f});
    o->Stop(0.0f);
    Frames(2);
    ASSERT_TRUE(IsResting(o));
    Frames(2);
    SoundObject* again = SoundsManager::Play("hit");
    ASSERT_EQ(again, o) << "the pooled object is reused";
    // The stopped state of the earlier use must be cleared, or the stop further down would be
    // ignored as a repeat.
    EXPECT_FALSE(again->IsStopped());
    EXPECT_TRUE(SourceOf(again)->IsPlaying());
    again->Pause(true, "A", 0.0f);
    Frames(3);
    EXPECT_TRUE(again->IsPaused());
    again->Stop(0.0f);
    EXPECT_TRUE(again->IsStopped());
    EXPECT_FALSE(SourceOf(again)->IsPlaying());
    Frames(1);
    EXPECT_TRUE(IsResting(again));
}

TEST_F(SoundObjectTest, ADelayedStartWaitsInsteadOfCountingAsFinished)
{
    SoundObject* o = PlayHit({.delay = 0.25f});
    // The delay lasts 8 frames: 4 fall inside it, 9 lie beyond it.
    Frames(4);
    EXPECT_FALSE(IsResting(o));
    EXPECT_FALSE(SourceOf(o)->IsPlaying());
    Frames(5);
    EXPECT_TRUE(SourceOf(o)->IsPlaying());
    EXPECT_EQ(SourceOf(o)->PlayCount(), 1);
}

TEST_F(SoundObjectTest, DestroyingTheManagerStopsEverySound)
{
    SoundObject* a = PlayHit();
    Frames(2);
    SoundObject* b = SoundsManager::Play("hit", Engine::Vector3(2, 0, 0));
    ASSERT_TRUE(a && b);
    Engine::GameObject* elsewhere = Engine::GameObject::Create("Elsewhere");
    // Moved out of the manager's hierarchy, this object survives the manager's destruction and
    // shows that it is stopped as well.
    b->GetTransform()->SetParent(elsewhere->GetTransform());
    // Handles tell whether an object still exists; the raw pointer to the destroyed one must not
    // be used afterwards.
    const Engine::Handle<SoundObject> underManager(a);
    const Engine::Handle<SoundObject> moved(b);
    Engine::Destroy(managerObject);
    Frames(1);
    EXPECT_FALSE(underManager.IsAlive()) << "under the manager: gone with it";
    ASSERT_TRUE(moved.IsAlive());
    EXPECT_TRUE(b->IsStopped());
    EXPECT_FALSE(SourceOf(b)->IsPlaying());
}

} // namespace
