// Audio sources as state: what plays, how loud, and where playback is. No sound device is
// touched.
//
// Time: playback moves with the frame loop by the unscaled frame time (sound does not stop
// when the game's time scale does) times the pitch. A looping clip wraps; a non-looping one
// ends, which stops the source and puts time back to 0. While the listener is paused (and
// the source does not ignore it) or the source is paused, nothing moves. One-shots play
// beside the main clip, each until its own length has passed; IsPlaying covers them too.
// Disabling the source stops it; enabling it plays the clip when playOnAwake.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace Engine {

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    // 0 (most important) .. 256.
    int priority = 128;
    // -1 left .. 1 right.
    float panStereo = 0.0f;
    // 0 plain 2D .. 1 fully positioned in the world.
    float spatialBlend = 0.0f;
    float dopplerLevel = 1.0f;
    // Degrees.
    float spread = 0.0f;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float reverbZoneMix = 1.0f;
    bool bypassEffects = false;
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;

    BRIM_FIELDS(clip, outputAudioMixerGroup, volume, pitch, loop, mute, playOnAwake, priority, panStereo, spatialBlend,
                dopplerLevel, spread, rolloffMode, minDistance, maxDistance, reverbZoneMix, bypassEffects,
                ignoreListenerPause, ignoreListenerVolume)

    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1.0f;
        // Seconds of the clip played so far.
        float elapsed = 0.0f;
    };

    // Starts the clip (from `Time()` when stopped, from the start when already playing);
    // resumes when paused. Without a clip nothing plays (a warning is logged).
    void Play();
    // Starts after `delaySeconds` of playback time; IsPlaying is true meanwhile.
    void Play(double delaySeconds);
    void PlayDelayed(float delaySeconds) { Play(static_cast<double>(delaySeconds)); }
    // Plays a clip once beside the main one, at volume x volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale = 1.0f);
    // Ends the main clip and every one-shot; time goes back to 0.
    void Stop();
    void Pause();
    void UnPause();

    bool IsPlaying() const;
    bool IsPaused() const { return paused_; }
    // True while the main clip plays (or waits for its delay), one-shots aside.
    bool IsPlayingClip() const { return playing_; }
    // Seconds into the main clip.
    float Time() const { return time_; }
    // Clamped to the clip's length.
    void SetTime(float seconds);
    int TimeSamples() const;
    void SetTimeSamples(int samples);
    const std::vector<OneShot>& OneShots() const { return oneShots_; }
    // Times the main clip was started from stopped.
    int PlayCount() const { return playCount_; }

    // What a mixer would apply: volume x listener volume x distance falloff (by spatialBlend),
    // 0 when muted.
    float EffectiveVolume() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // One frame of playback (called by the frame loop).
    void Advance(float deltaSeconds);

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    double delay_ = 0.0;
    // The clip the main playback started with; changing `clip` stops it.
    std::shared_ptr<AudioClip> playingClip_;
    std::vector<OneShot> oneShots_;
    int playCount_ = 0;
};

} // namespace Engine
