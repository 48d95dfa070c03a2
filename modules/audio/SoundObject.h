// Sound objects of the older sound module: one playing variant each, on an object taken
// from a template. The object keeps the playback parameters and pushes each change to its
// output, fades with a SoundFader, pauses by named sources (it resumes when the last one
// lets go), stops with a fade-out, and goes back to its pool when it has finished. The
// delay, fade and pause steps are routines of the object, so a stop, a new play, a pause
// or the object's end cancels whatever step was pending.
//
// SoundSettings is a sound object that only serves as a template of parameters;
// SingleSoundObject plays through one engine audio source.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routines.h"
#include "engine/core/Transform.h"
#include "framework/common/RegisteredComponent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Modules::Audio::Legacy {

class SoundSubItem;

class SoundFader {
public:
    float fadeDuration = 0.0f;
    float initialValue = 1.0f;
    float targetValue = 1.0f;
    float elapsed = 0.0f;

    // In [0, 1]: the target when there is no duration, else the lerp by elapsed time.
    float Fade() const;
    bool IsFading() const { return elapsed < fadeDuration; }
    // From the current value while a fade runs, else from 0, up to 1.
    void FadeIn(float time);
    // From the current value while a fade runs, else from 1, down to 0.
    void FadeOut(float time);
    void Reset();
    float Elapsed() const { return elapsed; }
    void SetElapsed(float value) { elapsed = value; }
};

class SoundObject : public Corvel::RegisteredComponent {
public:
    bool mute = false;
    bool loop = false;
    std::int32_t priority = 128;
    float volume = 1.0f;
    float pitch = 1.0f;
    float pan = 0.0f;
    float spatialBlend = 0.0f;
    float spread = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    bool overrideZAxis = false;
    float zAxisPosition = 0.0f;
    BRIM_FIELDS(mute, loop, priority, volume, pitch, pan, spatialBlend, spread, minDistance, maxDistance, overrideZAxis,
                zAxisPosition)

    Engine::TypeId RegistryBaseType() const override;

    // ---- parameters: a setter acts only on a change (stores, marks dirty, applies)
    bool Mute() const { return mute; }
    void SetMute(bool value);
    bool Loop() const { return loop; }
    void SetLoop(bool value);
    std::int32_t Priority() const { return priority; }
    void SetPriority(std::int32_t value);
    float Volume() const { return volume; }
    void SetVolume(float value);
    // Main x item x category factor.
    float MasterVolume() const { return masterVolume; }
    void SetMasterVolume(float value);
    float Pitch() const { return pitch; }
    void SetPitch(float value);
    float Pan() const { return pan; }
    void SetPan(float value);
    float Spread() const { return spread; }
    void SetSpread(float value);
    float SpatialBlend() const { return spatialBlend; }
    void SetSpatialBlend(float value);
    float MinDistance() const { return minDistance; }
    void SetMinDistance(float value);
    float MaxDistance() const { return maxDistance; }
    void SetMaxDistance(float value);
    bool OverrideZAxis() const { return overrideZAxis; }
    void SetOverrideZAxis(bool value);
    float ZAxisPosition() const { return zAxisPosition; }
    void SetZAxisPosition(float value);

    bool IsPaused() const { return isPaused; }
    void SetIsPaused(bool value);
    const std::shared_ptr<SoundSubItem>& SubItem() const { return subItem; }
    void SetSubItem(std::shared_ptr<SoundSubItem> value);
    // The variant's item name (empty without one).
    std::string SoundID() const;
    // volume x masterVolume x fade.
    float TotalVolume() const { return volume * masterVolume * fader.Fade(); }
    bool IsMusic() const { return isMusic; }
    void SetIsMusic(bool value) { isMusic = value; }
    float StartPlayingTime() const { return startPlayingTime; }
    void SetStartPlayingTime(float value) { startPlayingTime = value; }
    float PlayingDuration() const { return playingDuration; }
    void SetPlayingDuration(float value) { playingDuration = value; }
    bool IsDirty() const { return isDirty; }
    void SetIsDirty(bool value) { isDirty = value; }
    const std::function<void()>& Callback() const { return onStopCallback; }
    void SetCallback(std::function<void()> value) { onStopCallback = std::move(value); }
    float PlayingTime() const { return playingTime; }
    float TotalPlayingTime() const { return totalPlayingTime; }
    bool IsPlaying() const { return isPlaying; }
    bool IsStopped() const { return isStopped; }
    const SoundFader& Fader() const { return fader; }
    const std::vector<std::string>& PauseSources() const { return pauseSources; }

    // ---- playback
    // Starts after `delay` seconds of real time, fading in over `fadeIn` seconds (scaled).
    // An object that is not active drops the play. A new play also clears an earlier stop,
    // so a reused object answers stops and pauses again.
    virtual void Play(float delay, float fadeIn);
    // Pauses at once.
    void Pause();
    // Pauses (fading out over fadeTime, then pausing) or lets one pause source go (the last
    // one fades back in and resumes). A stopped object ignores pauses.
    void Pause(bool pause, const std::string& pauseSource, float fadeTime);
    // The first stop wins: fades out over fadeOut when active and not paused, else stops at once.
    virtual void Stop(float fadeOut);
    virtual void StopSound();
    // Copies the parameters of the template into this object, each applied when it changes.
    virtual void ApplySettings(const SoundObject& source);
    // Back to the pool.
    virtual void DestroyAudioObject();
    virtual bool IsFinish() const;
    // The item's category or one of its ancestors is named so.
    bool DoesBelongToCategory(const std::string& categoryName) const;

    Engine::Transform* CachedTransform();

    // ---- lifecycle
    void OnDestroy() override;
    void OnEnable() override {}
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

protected:
    virtual void ApplySubItem() {}
    virtual void ApplyPause() {}
    virtual void ApplyMuteChange() {}
    virtual void ApplyLoopChange() {}
    virtual void ApplyPriorityChange() {}
    virtual void ApplyVolumeChange() {}
    virtual void ApplyPitchChange() {}
    virtual void ApplyPanChange() {}
    virtual void ApplySpatialBlendChange() {}
    virtual void ApplySpreadChange() {}
    virtual void ApplyMinDistanceChange() {}
    virtual void ApplyMaxDistanceChange() {}
    virtual void ApplyOverrideZAxisChange() {}
    virtual void ApplyZAxisPositionChange() {}
    virtual void OnPlay() {}
    // Playing state of the output, refreshed before each frame's update (single objects).
    virtual void RefreshPlayingState() {}

    // Every pending step of this object goes (delay, fade, completion).
    void StopRoutines();
    Engine::Routine PlayRoutine(float delay, float fadeIn);
    Engine::Routine FaderRoutine(float time, void (SoundObject::*completion)());
    void CompletePause();
    void CompleteUnpause();

    std::shared_ptr<SoundSubItem> subItem;
    bool isDirty = false;
    float masterVolume = 1.0f;
    float startPlayingTime = 0.0f;
    bool isPaused = false;
    // A fresh object counts as playing.
    bool isPlaying = true;
    bool isStopped = false;
    // Seconds since the last start, unscaled.
    float playingTime = 0.0f;
    bool scheduledNextItem = false;
    // Seconds played over the object's whole life, unscaled; never reset.
    float totalPlayingTime = 0.0f;
    // > 0: the object goes after this much playing time.
    float playingDuration = 0.0f;
    // The current pausers, in the order they came.
    std::vector<std::string> pauseSources;
    SoundFader fader;
    std::function<void()> onStopCallback;
    Engine::Handle<Engine::Transform> cachedTransform;
    bool isMusic = false;
    // A play waits for its delay: the output has not started yet, so the object has not
    // finished either.
    bool startPending = false;
};

// A parameter template: a sound object with nothing added.
class SoundSettings final : public SoundObject {};

class SingleSoundObject : public SoundObject {
public:
    Engine::Handle<Engine::AudioSource> source;
    BRIM_FIELDS(mute, loop, priority, volume, pitch, pan, spatialBlend, spread, minDistance, maxDistance, overrideZAxis,
                zAxisPosition, source)

    // The source on this object, found or added.
    Engine::AudioSource* Source();

    void StopSound() override;

protected:
    void ApplySubItem() override;
    void ApplyPause() override;
    void ApplyMuteChange() override;
    void ApplyLoopChange() override;
    void ApplyPriorityChange() override;
    void ApplyVolumeChange() override;
    void ApplyPitchChange() override;
    void ApplyPanChange() override;
    void ApplySpatialBlendChange() override;
    void ApplySpreadChange() override;
    void ApplyMinDistanceChange() override;
    void ApplyMaxDistanceChange() override;
    void OnPlay() override;
    void RefreshPlayingState() override;
};

} // namespace Modules::Audio::Legacy
