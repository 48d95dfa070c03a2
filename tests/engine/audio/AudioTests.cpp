// Audio sources as state: playback time through the frame loop, one-shots, pause, and the
// clip records.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace {

// Each test builds sources on the engine the fixture runs, changes their public state, lets whole
// frames pass through RunSeconds or Runtime::Step, and then reads that state back. Nothing is
// heard or measured from a device; time, flags, one-shot lists and log entries are the evidence.
// The volume and clip-creation tests need no frames, since their values are read directly after
// the change.
class Audio : public BrimTest::EngineTest {
protected:
    // Adding 0.5 before the cast rounds to the nearest frame at 60 per second, so 0.35 s gives 21
    // frames even if the product lands just under 21. A plain cast could lose a frame there.
    static void RunSeconds(double seconds) { Runtime::Run(static_cast<std::int64_t>(seconds * 60.0 + 0.5)); }
    // A 2-second clip on a source that does not play by itself.
    AudioSource* MakeSource(float clipSeconds = 2.0f)
    {
        // The clip is set after AddComponent, so the component is added without one, and assigning
        // it later does not start playback. Tests therefore call Play or enable the source
        // themselves.
        auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        source->clip = AudioClip::Create("Clip", static_cast<int>(clipSeconds * 44100), 1, 44100);
        return source;
    }
};

TEST_F(Audio, TimeAdvancesAtPitchAndANonLoopingClipStops)
{
    // The expected time is seconds times pitch, measured against the 2 s clip: 3.0 s at 0.5 gives
    // 1.5, while a looping clip at 1.5 for 2.0 s reaches 3.0 and wraps to 1.0.
    struct Case {
        float pitch;
        bool loop;
        double seconds;
        float time;
        bool playing;
    } cases[] = {
        {1.0f, false, 1.0, 1.0f, true},
        {0.5f, false, 3.0, 1.5f, true},
        {2.0f, false, 1.5, 0.0f, false},  // ran past the end: stopped, back to 0
        {1.0f, true, 2.5, 0.5f, true},    // wrapped
        {1.5f, true, 2.0, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + (c.loop ? " loop " : " once ") + std::to_string(c.seconds) + " s");
        AudioSource* source = MakeSource();
        source->pitch = c.pitch;
        source->loop = c.loop;
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        RunSeconds(c.seconds);
        // The tolerance absorbs float rounding over many frames but is far below one frame's
        // advance (about 0.008 s at pitch 0.5), so gaining or losing a frame still fails.
        EXPECT_NEAR(source->Time(), c.time, 1e-3f);
        EXPECT_EQ(source->IsPlaying(), c.playing);
        // Every case shares one engine, so a source still playing is stopped before the next case
        // makes its own.
        source->Stop();
    }
}

TEST_F(Audio, PlaybackIgnoresTheGameTimeScale)
{
    AudioSource* source = MakeSource();
    source->Play();
    Time::SetTimeScale(0.0f);
    RunSeconds(1.0);
    EXPECT_NEAR(source->Time(), 1.0f, 1e-3f);
    // 60 frames are 1 s, which at 44100 Hz is 44100 samples, although scaled time stood still.
    EXPECT_EQ(source->TimeSamples(), 44100);
}

TEST_F(Audio, OneShotsAreTrackedUntilTheirClipsEnd)
{
    AudioSource* source = MakeSource();
    auto shortClip = AudioClip::Create("Short", 22050, 1, 44100);
    auto longClip = AudioClip::Create("Long", 44100, 1, 44100);
    source->PlayOneShot(shortClip, 0.5f);
    source->PlayOneShot(longClip);
    EXPECT_TRUE(source->IsPlaying());
    // IsPlaying counts one-shots as well; IsPlayingClip looks at the source's own clip, which was
    // never started here.
    EXPECT_FALSE(source->IsPlayingClip());
    ASSERT_EQ(source->OneShots().size(), 2u);
    EXPECT_FLOAT_EQ(source->OneShots()[0].volumeScale, 0.5f);

    // The short clip lasts 22050 / 44100 = 0.5 s and is gone after 0.6 s; the 1 s clip ends during
    // the next 0.5 s, at 1.1 s in total.
    RunSeconds(0.6);
    ASSERT_EQ(source->OneShots().size(), 1u);
    EXPECT_EQ(source->OneShots()[0].clip, longClip);
    RunSeconds(0.5);
    EXPECT_TRUE(source->OneShots().empty());
    EXPECT_FALSE(source->IsPlaying());

    LogCapture capture;
    source->PlayOneShot(nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "null AudioClip"));
    EXPECT_TRUE(source->OneShots().empty());
}

TEST_F(Audio, PauseHoldsTimeAndUnPauseGoesOn)
{
    AudioSource* source = MakeSource();
    source->Play();
    source->PlayOneShot(AudioClip::Create("Blip", 44100, 1, 44100));
    RunSeconds(0.5);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    // Long enough that the 1 s one-shot would have ended, at 1.5 s, had the pause not held it too.
    // It is still listed below with 0.5 s elapsed.
    RunSeconds(1.0);
    EXPECT_NEAR(source->Time(), 0.5f, 1e-3f);
    EXPECT_NEAR(source->OneShots()[0].elapsed, 0.5f, 1e-3f);
    source->UnPause();
    RunSeconds(0.25);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.75f, 1e-3f);
    // Play on a paused source resumes rather than restarting.
    source->Pause();
    source->Play();
    EXPECT_NEAR(source->Time(), 0.75f, 1e-3f);
    // Resuming does not count as another start, neither through UnPause nor through Play.
    EXPECT_EQ(source->PlayCount(), 1);
}

TEST_F(Audio, TheListenerPauseHoldsEverySourceThatDoesNotIgnoreIt)
{
    AudioSource* held = MakeSource();
    AudioSource* menu = MakeSource();
    menu->ignoreListenerPause = true;
    held->Play();
    menu->Play();
    // The pause is set before any frame has run, so the held source has to stay at exactly its
    // starting point. It is lifted again before the checks, with no frame in between to move
    // either source.
    AudioListener::SetPause(true);
    RunSeconds(0.5);
    AudioListener::SetPause(false);
    EXPECT_NEAR(held->Time(), 0.0f, 1e-6f);
    EXPECT_NEAR(menu->Time(), 0.5f, 1e-3f);
}

TEST_F(Audio, DelayedPlayWaitsThenRuns)
{
    AudioSource* source = MakeSource();
    source->PlayDelayed(0.5f);
    // A source waiting out its delay already reports that it plays, while its time stays at 0.
    EXPECT_TRUE(source->IsPlaying());
    RunSeconds(0.4);
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
    // 24 frames and then 21 make 0.75 s; less the 0.5 s delay, 0.25 s of the clip has played.
    RunSeconds(0.35);
    EXPECT_NEAR(source->Time(), 0.25f, 1e-3f);
}

TEST_F(Audio, StopSwapAndDisableEndPlayback)
{
    AudioSource* source = MakeSource();
    source->Play();
    source->PlayOneShot(source->clip);
    RunSeconds(0.5);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
    EXPECT_TRUE(source->OneShots().empty());

    source->Play();
    source->clip = AudioClip::Create("Other", 44100, 1, 44100);
    // The swap is checked after a frame, so the test does not promise that the assignment alone
    // ends playback.
    Runtime::Step();
    EXPECT_FALSE(source->IsPlaying()) << "a new clip ends the old playback";

    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    // Enabling plays again when playOnAwake (the default).
    source->SetEnabled(true);
    EXPECT_TRUE(source->IsPlaying());

    LogCapture capture;
    // The source is playing again at this point, so it is stopped first; Play then starts from
    // rest with no clip, and must warn and leave it stopped.
    source->clip.reset();
    source->Stop();
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(capture.Contains(LogType::Warning, "has no clip"));
}

// A pool's resting effects carry sources; a busy moment switches on more of them at once
// than any moment before, and every one of them plays on.
TEST_F(Audio, MoreSourcesOnAtOnceThanEverBeforeAllocateNothingAndAllPlay)
{
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 12; ++i) {
        sources.push_back(MakeSource());
        sources.back()->SetEnabled(false);
    }
    // A frame with one of them playing first, so that what the first playing frame sets
    // up once is not counted.
    sources[0]->SetEnabled(true);
    Runtime::Step();
    sources[0]->SetEnabled(false);
    // Taken after the list of sources is filled and one playing frame has passed, so only the
    // twelve switches and the two frames after them are counted.
    const long before = AllocationCount();
    for (AudioSource* source : sources) source->SetEnabled(true);
    Runtime::Step();
    Runtime::Step();
    EXPECT_EQ(AllocationCount() - before, 0);
    for (AudioSource* source : sources) {
        EXPECT_TRUE(source->IsPlaying());
        // The first source already played one frame while warming up. It must match the others at
        // 2/60 s, so enabling starts it from the beginning; carrying on would give 3/60 s.
        EXPECT_NEAR(source->Time(), 2.0f / 60.0f, 1e-3f);
    }
}

TEST_F(Audio, EffectiveVolumeTakesMuteListenerAndDistance)
{
    AudioSource* source = MakeSource();
    source->volume = 0.8f;
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.8f);
    AudioListener::SetVolume(0.5f);
    // 0.8 of the source times 0.5 of the listener.
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.4f);
    source->ignoreListenerVolume = true;
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.8f);
    source->mute = true;
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.0f);
    source->mute = false;
    source->ignoreListenerVolume = false;
    // Back to full, so that the results below show distance alone.
    AudioListener::SetVolume(1.0f);

    auto* listener = GameObject::Create("Ears")->AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::Current(), listener);
    source->GetTransform()->SetPosition({4, 0, 0});
    source->spatialBlend = 1.0f;
    source->volume = 1.0f;
    // The listener stays at the origin, 4 units away, and the minimum distance is still its
    // default of 1, giving 1 / 4.
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.25f) << "logarithmic: minDistance / distance";
    source->rolloffMode = AudioRolloffMode::Linear;
    source->minDistance = 2;
    source->maxDistance = 6;
    // Linear rolloff falls from 1 at the minimum to 0 at the maximum distance: (6 - 4) / (6 - 2) =
    // 0.5.
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.5f);
    source->spatialBlend = 0.5f;
    // Half blend lies midway between the unattenuated 1.0 and the attenuated 0.5.
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.75f);
    listener->SetEnabled(false);
    EXPECT_EQ(AudioListener::Current(), nullptr);
}

TEST_F(Audio, ClipsAreCheckedWhenMade)
{
    LogCapture capture;
    EXPECT_EQ(AudioClip::Create("Bad", 100, 0, 44100), nullptr);
    EXPECT_EQ(AudioClip::Create("Bad", -1, 1, 44100), nullptr);
    EXPECT_EQ(capture.Count(LogType::Error), 2u);
    auto clip = AudioClip::Create("Voice", 66150, 2, 44100, true);
    EXPECT_EQ(clip->Name(), "Voice");
    // Sample counts are per channel: 66150 / 44100 = 1.5 s, not halved for stereo.
    EXPECT_FLOAT_EQ(clip->Length(), 1.5f);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->LoadType(), AudioClipLoadType::Streaming);
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Loaded);

    // The bytes begin with the Ogg marker but do not go on as a Vorbis stream, so a matching start
    // is not enough to make a clip.
    const std::vector<std::uint8_t> notOgg{'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(AudioClip::FromOggVorbis("Junk", notOgg), nullptr);
}

class AudioContent : public BrimTest::EngineTest {
protected:
    void Configure(RuntimeConfig& config) override { config.contentDir = BRIM_AUDIO_FIXTURES; }
};

TEST_F(AudioContent, ClipsLoadFromSmallRecords)
{
    auto hit = Resources::Load<AudioClip>("Sounds/Hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Name(), "Hit");
    EXPECT_FLOAT_EQ(hit->Length(), 0.5f);
    EXPECT_EQ(hit->Samples(), 11025);
    EXPECT_EQ(hit->Channels(), 2);
    EXPECT_EQ(hit->Frequency(), 22050);

    auto music = Resources::Load<AudioClip>("Sounds/Music");
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->Length(), 10.0f);
    // The length is known before any sound data is loaded, so reading it must not trigger a load.
    EXPECT_EQ(music->LoadState(), AudioDataLoadState::Unloaded);
    // Playing loads it.
    auto* source = GameObject::Create("Radio")->AddComponent<AudioSource>();
    source->clip = music;
    source->Play();
    EXPECT_EQ(music->LoadState(), AudioDataLoadState::Loaded);
    EXPECT_TRUE(source->IsPlaying());

    LogCapture capture;
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/NotOgg"), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Error, "not Ogg Vorbis"));
}

} // namespace
