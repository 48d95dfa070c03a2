// The component of one sound instance: it takes its settings from a SoundConfig, gets the
// clip (at once, or when an asynchronous load completes), tells whether playback has
// started and ended, and keeps the reasons it is muted or paused for. The sound manager
// copies it from its template, and once a sound it owns is done puts the copy to rest for
// a later play of the same key instead of destroying it: each play is a new generation of
// the instance, and a SoundHandle names one play, not the object.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "framework/startup/ModuleContracts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Modules::Audio {

class SoundConfig;

class AudioSourceWrapper final : public Engine::MonoBehaviour, public IAudioSourceWrapper {
public:
    // Set on the template; every operation works on it.
    Engine::Handle<Engine::AudioSource> source;
    BRIM_FIELDS(source)

    bool IsValid() const override { return source.IsAlive(); }
    bool IsDone() const override;
    const FinishCallback& FinishPlayCallback() const override { return finishPlayCallback_; }
    Engine::AudioSource* Source() const override { return source.Get(); }
    float Time() const override;
    bool IsMuted() const override;
    void SetIsMuted(bool value) override;
    float Volume() const override;
    void SetVolume(float value) override;
    bool Loop() const override;
    void SetLoop(bool value) override;

    SoundType TypeOfSound() const { return typeOfSound_; }
    void SetTypeOfSound(SoundType value) { typeOfSound_ = value; }
    // The manager the instance asks for the switches: the registered one, else the
    // singleton (made when there is none). None once that is destroyed.
    std::shared_ptr<Modules::General::ISoundManager> Manager();

    // Takes the configuration's type, source settings and clip, and keeps the callback.
    // A linked clip loaded asynchronously arrives later (on the main thread); the source
    // then starts when Play was asked for meanwhile. A clip that cannot be had logs
    // "SoundConfig with key <key>: clip load failed: <reason>" and the instance counts
    // as done from then on, so its manager reaps it. `key` names the sound in that line.
    void Initialize(SoundConfig& config, FinishCallback finishCallback, const std::string& key = {});
    // Once a frame from the manager: playback has started once its time was above 0.
    void CustomUpdate(float deltaTime);
    void Play();
    // A non-empty reason is kept (repeats too); the source pauses in any case.
    void Pause(const std::string& reason);
    // Removes every occurrence of a non-empty reason; the source resumes when none is left.
    void Unpause(const std::string& reason);
    // A non-empty reason is kept; the source is muted in any case.
    void Mute(const std::string& reason);
    // Removes every occurrence of a non-empty reason; with none left the mute follows the
    // manager's switch for this sound's type (muted while it reads false).
    void Unmute(const std::string& reason);

    bool DidStart() const { return didStart_; }
    bool IsPlayingRequested() const { return isPlaying_; }
    // The clip could not be had (a failed load, or a silenced configuration without one).
    bool IsClipUnavailable() const { return clipUnavailable_; }
    const std::vector<std::string>& MutedReasons() const { return mutedReasons_; }
    const std::vector<std::string>& PausedReasons() const { return pausedReasons_; }

    // "[AudioSourceWrapper] clip = <name or null>; isPlaying = True|False; loop = True|False".
    std::string ToString() const override;

    // Which play of the instance this is; a new one begins each time it is put to rest.
    std::uint32_t Generation() const { return generation_; }
    // Between the end of one play and the next: the manager's operations pass it by.
    bool IsResting() const { return resting_; }
    // The play is over: the source stops, the callback and the reasons are dropped and every
    // SoundHandle of the play stops resolving. The source's settings wait for the next take.
    void Rest();
    // Taken for a new play: the manager's operations reach it again.
    void Wake();
    // The template the manager copied the instance from; none for a plain instance.
    const Engine::Handle<Engine::GameObject>& MadeFrom() const { return madeFrom_; }
    void SetMadeFrom(Engine::GameObject* original) { madeFrom_ = original; }

private:
    void ClipUnavailable(const std::string& key, const std::string& reason);

    FinishCallback finishPlayCallback_;
    std::uint32_t generation_ = 0;
    bool resting_ = false;
    Engine::Handle<Engine::GameObject> madeFrom_;
    bool didStart_ = false;
    std::vector<std::string> mutedReasons_;
    std::vector<std::string> pausedReasons_;
    std::weak_ptr<Modules::General::ISoundManager> soundManager_;
    bool isPlaying_ = false;
    bool clipUnavailable_ = false;
    SoundType typeOfSound_ = SoundType::Common;
};

// One play of an instance, for the manager's lists and for callers that keep a sound
// across frames: it resolves only while that play lasts, so a stop, pause, mute or fade
// meant for an ended sound never reaches a later play of the same pooled instance.
class SoundHandle {
public:
    SoundHandle() = default;
    // The instance's current play; none for another kind of instance.
    explicit SoundHandle(IAudioSourceWrapper* instance);

    AudioSourceWrapper* Get() const
    {
        AudioSourceWrapper* instance = instance_.Get();
        return instance && instance->Generation() == generation_ ? instance : nullptr;
    }
    AudioSourceWrapper* operator->() const { return Get(); }
    bool IsAlive() const { return Get() != nullptr; }
    // Never set (as opposed to a play that ended).
    bool IsEmpty() const { return instance_.IsEmpty(); }
    void Reset() { *this = SoundHandle(); }
    bool operator==(const SoundHandle& other) const
    {
        return instance_ == other.instance_ && generation_ == other.generation_;
    }

private:
    Engine::Handle<AudioSourceWrapper> instance_;
    std::uint32_t generation_ = 0;
};

} // namespace Modules::Audio
