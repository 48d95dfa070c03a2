/*
 * Keeps playback as plain state: a play flag, a pause flag, a position and a list of one-shots,
 * which Advance moves forward once per frame. Play and PlayOneShot only set up that state, so time
 * starts to move at the next Advance. The audio system finds sources through the shared enabled
 * list, which OnEnable and OnDisable maintain and for which Awake reserves room. EffectiveVolume
 * is computed on demand from the listener and does not affect the timing.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/internal/AudioSystem.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace Engine {

BRIM_COMPONENT(AudioSource, "Engine")

void AudioSource::Play() { Play(0.0); }

void AudioSource::Play(double delaySeconds)
{
    // Resuming keeps the position and whatever is left of an earlier delay. A positive delay skips
    // this branch and restarts the paused clip from the top.
    if (paused_ && playing_ && delaySeconds <= 0.0) {
        paused_ = false;
        return;
    }
    if (!clip) {
        Debug::LogWarning("AudioSource.Play: the source on '" + GetGameObject()->Name() + "' has no clip", this);
        return;
    }
    if (!clip->IsReadyToPlay() && !clip->LoadAudioData()) {
        Debug::LogWarning("AudioSource.Play: the clip '" + clip->Name() + "' failed to load", this);
        return;
    }
    // Starting again from the top when already playing; a stopped source starts where its
    // time was set.
    if (playing_) time_ = 0.0f;
    else ++playCount_;
    playing_ = true;
    paused_ = false;
    delay_ = std::max(0.0, delaySeconds);
    // Advance compares this with the public clip field to notice a swap during playback.
    playingClip_ = clip;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale)
{
    if (!oneShotClip) {
        Debug::LogWarning("PlayOneShot was called with a null AudioClip.", this);
        return;
    }
    if (!oneShotClip->IsReadyToPlay() && !oneShotClip->LoadAudioData()) return;
    oneShots_.push_back({std::move(oneShotClip), volumeScale, 0.0f});
}

void AudioSource::Stop()
{
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
    delay_ = 0.0;
    playingClip_.reset();
    oneShots_.clear();
}

void AudioSource::Pause()
{
    // Pausing an idle source does nothing, so a later one-shot is not held back by a stale pause.
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::IsPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::SetTime(float seconds)
{
    const float length = clip ? clip->Length() : 0.0f;
    // Without a clip the length is 0 and the time becomes 0, so assign the clip before setting a
    // time.
    time_ = std::clamp(seconds, 0.0f, length);
}

int AudioSource::TimeSamples() const
{
    return clip ? static_cast<int>(std::lround(static_cast<double>(time_) * clip->Frequency())) : 0;
}

void AudioSource::SetTimeSamples(int samples)
{
    if (clip && clip->Frequency() > 0) SetTime(static_cast<float>(samples) / static_cast<float>(clip->Frequency()));
}

float AudioSource::EffectiveVolume() const
{
    if (mute) return 0.0f;
    float gain = volume * (ignoreListenerVolume ? 1.0f : AudioListener::Volume());
    if (spatialBlend > 0.0f) {
        float falloff = 1.0f;
        if (const AudioListener* listener = AudioListener::Current()) {
            const float d = (GetTransform()->Position() - listener->GetTransform()->Position()).Magnitude();
            // The lower bound stays above zero because it is a divisor below, and hi is never less
            // than lo, which std::clamp requires.
            const float lo = std::max(minDistance, 1e-4f), hi = std::max(maxDistance, lo);
            const float clamped = std::clamp(d, lo, hi);
            switch (rolloffMode) {
            // With minDistance 1, a listener 4 away gives 0.25. Beyond maxDistance the value stops
            // falling but does not reach 0, unlike the linear mode.
            case AudioRolloffMode::Logarithmic: falloff = lo / clamped; break;
            case AudioRolloffMode::Linear: falloff = hi > lo ? 1.0f - (clamped - lo) / (hi - lo) : 1.0f; break;
            case AudioRolloffMode::Custom: falloff = 1.0f; break;
            }
        }
        gain *= Mathf::Lerp(1.0f, falloff, Mathf::Clamp01(spatialBlend));
    }
    return gain;
}

void AudioSource::Advance(float deltaSeconds)
{
    if (paused_ || deltaSeconds <= 0.0f) return;
    if (AudioListener::Pause() && !ignoreListenerPause) return;
    const float rate = std::abs(pitch);

    // One-shots run for their own length at the source's pitch.
    std::erase_if(oneShots_, [&](OneShot& shot) {
        // The absolute pitch lets a one-shot finish under negative pitch too; at pitch 0 it stays
        // in the list.
        shot.elapsed += deltaSeconds * rate;
        return shot.elapsed >= shot.clip->Length();
    });

    if (!playing_) return;
    if (clip != playingClip_ || !clip) {
        // The clip was swapped or removed under the playback: it ends.
        playing_ = false;
        time_ = 0.0f;
        playingClip_.reset();
        return;
    }
    double step = deltaSeconds;
    if (delay_ > 0.0) {
        // The delay uses up frame time first, unaffected by pitch, and the rest goes to the clip:
        // 0.05 s of delay in a 0.08 s frame leaves 0.03 s.
        const double used = std::min(delay_, step);
        delay_ -= used;
        step -= used;
        if (step <= 0.0) return;
    }
    const float length = clip->Length();
    if (length <= 0.0f) {
        playing_ = false;
        time_ = 0.0f;
        return;
    }
    float t = time_ + static_cast<float>(step) * pitch;
    if (t >= length || t < 0.0f) {
        if (loop) {
            // fmod copes with steps longer than the clip and keeps the sign: for length 2, 5
            // becomes 1, while -0.5 stays and is lifted to 1.5 below.
            t = std::fmod(t, length);
            if (t < 0.0f) t += length;
        } else {
            playing_ = false;
            playingClip_.reset();
            t = 0.0f;
        }
    }
    time_ = t;
}

void AudioSource::Awake()
{
    // A pool's resting effects and sound copies each carry a source and come on together
    // in a busy moment: the list of enabled sources has room for every source awake, so
    // enabling one never grows it.
    auto& sources = Internal::EnabledSources();
    const std::size_t awake = ++Internal::AwakeSources();
    if (sources.capacity() < awake) sources.reserve(std::max(awake, 2 * sources.capacity()));
}

void AudioSource::OnDestroy()
{
    // Shutdown resets the count to 0, and a source destroyed after that would wrap the unsigned
    // value.
    if (Internal::AwakeSources() > 0) --Internal::AwakeSources();
}

void AudioSource::OnEnable()
{
    auto& sources = Internal::EnabledSources();
    // A duplicate entry would advance this source twice per frame.
    if (std::find(sources.begin(), sources.end(), this) == sources.end()) sources.push_back(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable()
{
    std::erase(Internal::EnabledSources(), this);
    Stop();
}

} // namespace Engine
