// The audio module's keyed sound service. A sound is played by a key that names its
// SoundConfig; a play takes a copy of the instance template (an AudioSourceWrapper on an
// object) under the manager: one resting from an earlier play of the key, else a new one.
// The manager keeps at most maxSoundsCount sounds active and at most soundsLimiter[key]
// of a key, applies the sound and music switches and the block that silences everything
// while an ad shows, and once a frame reaps the instances that ended or were stopped:
// their finish callbacks run, then their copies rest, switched off, for the key's next
// play. A fight plays a hit's sound every few frames, and a copy made and destroyed for
// each would cost a few dozen heap blocks every time.
//
// Callers that keep a sound across frames keep a SoundHandle: a raw instance pointer kept
// past the sound's end names whatever the copy plays next.
//
// One manager per process (a singleton component). The start-up queue makes it from its
// template (content: Prefabs/Framework/SoundManager), registers it in Services and
// initializes it; the game and the level run take that one when it exists. A manager that
// the singleton base makes on first access has no template: its instances are plain
// objects with an audio source.
//
// Both limits pick the newest sound to make room, not the oldest (the oldest is usually
// the looping music). Stops are deferred to the per-frame pass, so limits, stops and
// fades never destroy objects while the lists are walked.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"
#include "framework/common/OrderedMap.h"
#include "framework/common/SingletonComponent.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"
#include "modules/audio/AudioSourceWrapper.h"
#include "modules/audio/SoundConfig.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Modules::Audio {

// The sound table in the order its author listed it. Content form: an object of key ->
// SoundConfig. An entry that cannot be read is skipped with a warning naming the file and
// the key, and the rest of the table still loads.
struct SoundConfigTable {
    Corvel::OrderedMap<std::string, std::shared_ptr<SoundConfig>> entries;

    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);
    void WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const;
};

class SoundManager final : public Corvel::SingletonComponent<SoundManager>,
                           public Modules::General::ISoundManager,
                           public Modules::General::IInitializableService {
public:
    static constexpr int InitQueueOrder = 21;
    // The content template the game's scenes make their manager from.
    static constexpr const char* TemplatePath = "Prefabs/Framework/SoundManager";

    // The game's manager in place: the one already found, else one made from TemplatePath.
    // False only when there was none and the template is missing (the caller reports it).
    static bool PlaceFromTemplate();

    // Missing keys and configurations without a clip raise no errors: a missing key plays
    // nothing (one warning per key), a configuration without a clip makes an instance
    // that ends at the next frame.
    bool silenceNoSoundExceptions = false;
    SoundConfigTable soundConfigs;
    // An object carrying an AudioSourceWrapper whose source is set.
    Engine::Handle<Engine::GameObject> audioSourceWrapperTemplate;
    int maxSoundsCount = 10;
    // Key -> most active sounds of that key.
    std::map<std::string, int> soundsLimiter;
    BRIM_FIELDS(silenceNoSoundExceptions, soundConfigs, audioSourceWrapperTemplate, maxSoundsCount, soundsLimiter)

    // ---- ISoundManager
    bool IsSoundEnabled() const override { return isSoundEnabled_ && !isBlocked_; }
    void SetIsSoundEnabled(bool value) override;
    bool IsMusicEnabled() const override { return isMusicEnabled_ && !isBlocked_; }
    void SetIsMusicEnabled(bool value) override;
    void SetIsMutedGlobally(bool value) override;
    void AddSound(const std::string& key, std::shared_ptr<ISoundConfig> config, bool replaceIfExists,
                  int limiter) override;
    void AddSound(const std::string& key, std::shared_ptr<Engine::AudioClip> clip, bool replaceIfExists,
                  int limiter) override;
    bool ContainsSound(const std::string& key) const override { return soundConfigs.entries.Contains(key); }
    IAudioSourceWrapper* InstantiateSound(const std::string& key, const Engine::Vector3& position,
                                          FinishPlayCallback finishPlayCallback) override;
    IAudioSourceWrapper* Play(const std::string& key, FinishPlayCallback finishPlayCallback) override;
    IAudioSourceWrapper* AddSoundAndPlay(const std::string& key, std::shared_ptr<Engine::AudioClip> soundClip,
                                         FinishPlayCallback finishPlayCallback) override;
    IAudioSourceWrapper* Play(const std::string& key, const Engine::Vector3& position,
                              FinishPlayCallback finishPlayCallback) override;
    void PlaySoundWithFade(IAudioSourceWrapper* instance, float targetVolume, float duration,
                           FinishPlayCallback finishPlayCallback) override;
    void StopSoundWithFade(IAudioSourceWrapper* instance, float duration,
                           std::function<void()> callbackSoundFinishFadeOut) override;
    void Play(IAudioSourceWrapper* instance) override;
    void Pause(IAudioSourceWrapper* instance, const std::string& reason) override;
    void PauseAll(const std::string& reason) override;
    void Unpause(IAudioSourceWrapper* instance, const std::string& reason) override;
    void UnpauseAll(const std::string& reason) override;
    void Mute(IAudioSourceWrapper* instance, const std::string& reason) override;
    void MuteAll(const std::string& reason) override;
    void Unmute(IAudioSourceWrapper* instance, const std::string& reason) override;
    void UnmuteAll(const std::string& reason) override;
    bool Stop(IAudioSourceWrapper* instance) override;
    void StopAll() override;
    void SetMuted(IAudioSourceWrapper* instance, bool isMuted, const std::string& reason) override;
    void SetMutedAll(bool isMuted, const std::string& reason) override;
    void ToggleSoundAvailability(bool isEnabled) override { SetIsSoundEnabled(isEnabled); }
    void SetBlocked(bool isBlocked, const std::string& reason) override;

    // Why a keyed play made no instance.
    enum class PlayFault { None, UnknownKey, NoClip };
    // The keyed play at `position` with its failures answered instead of thrown: a key
    // without configuration (silenced or not), or, unsilenced, a configuration without any
    // clip source, makes none and says which in `fault`. Play throws what this answers,
    // unless silenced; a caller that plays names it cannot vouch for on every hit checks
    // here instead of paying for an exception each time.
    IAudioSourceWrapper* TryPlay(const std::string& key, const Engine::Vector3& position,
                                 FinishPlayCallback finishPlayCallback, PlayFault& fault);
    // What a throwing play does with `fault` for `key`: nothing when silenced or without one.
    void ThrowFault(PlayFault fault, const std::string& key) const;

    // A keyed fade-in: the limits, a new instance without a finish callback, the fade
    // (whose callback is the only one), then the instance is active.
    IAudioSourceWrapper* PlaySoundWithFade(const std::string& key, float targetVolume, float duration,
                                           FinishPlayCallback finishPlayCallback);

    // ---- IInitializableService: reads the switches again, completes, then starts the
    // preloads. It never reports an error.
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;

    // The registry's statistics service, kept once found.
    std::shared_ptr<Modules::General::IStatisticsManager> StatisticsService();
    // Starts the asynchronous clip load of every linked configuration marked for preload.
    void PreloadSoundConfigs();

    // The per-frame pass (also the component's Update).
    void ReapSounds();

    // An eighth (and two) more copies resting for every key than it has had in play at once,
    // and as much more room in the lists of sounds, as a warm-up's pools get for a later
    // moment that plays a few more of a key at once than it did; and maxSoundsCount more
    // again, since a frame's plays all take a copy before the pass applies the limit, so a
    // burst as large as the largest so far may meet every sound the limit let live. Without
    // a usable template there are no copies to make.
    void AddHeadroom();

    // ---- state, for tests, dumps and the main job's summary
    const std::vector<SoundHandle>& ActiveSounds() const { return activeSounds_; }
    std::size_t QueuedForRemovalCount() const { return soundsToRemove_.size(); }
    bool IsBlocked() const { return isBlocked_; }
    std::shared_ptr<SoundConfig> FindConfig(const std::string& key) const;
    // Sounds made active by keyed plays since the manager was made.
    int StartedCount() const { return startedCount_; }
    // The most sounds active after a per-frame pass.
    int PeakActiveCount() const { return peakActiveCount_; }
    // Keys played without a configuration, each once, in the order first seen.
    const std::vector<std::string>& MissingKeys() const { return missingKeys_; }
    // "sounds: <n> started, peak <m> active, <k> missing keys".
    std::string CountsText() const;

    void Update() override { ReapSounds(); }

protected:
    void OnCreated() override;

private:
    void ReadSwitches();
    void CheckActiveSounds(const std::string& key);
    void ApplyGlobalLimit();
    void AddToActiveSounds(const std::string& key, AudioSourceWrapper* instance);
    void QueueForRemoval(const SoundHandle& instance);
    bool IsActive(const SoundHandle& instance) const;
    AudioSourceWrapper* MakeInstance(const std::string& key);
    AudioSourceWrapper* TakeResting(const std::string& key, const AudioSourceWrapper& templateWrapper);
    void PutToRest(AudioSourceWrapper& instance);
    void NoteMissingKey(const std::string& key);
    AudioSourceWrapper* MakeSound(const std::string& key, const Engine::Vector3& position,
                                  FinishPlayCallback finishPlayCallback, PlayFault& fault);
    void ApplySwitch(SoundType type, bool audible);
    template <class Fn>
    void ForEachActive(Fn&& fn);

    std::vector<SoundHandle> activeSounds_;
    std::vector<SoundHandle> soundsToRemove_;
    std::unordered_map<std::string, std::vector<SoundHandle>> activeSoundsByKey_;
    // Key -> copies of the template resting for its next plays, the last put to rest last.
    std::unordered_map<std::string, std::vector<Engine::Handle<AudioSourceWrapper>>> resting_;
    std::shared_ptr<Modules::General::IStatisticsManager> statisticsService_;
    bool isSoundEnabled_ = true;
    bool isMusicEnabled_ = true;
    bool isBlocked_ = false;
    bool templateReported_ = false;
    int startedCount_ = 0;
    int peakActiveCount_ = 0;
    std::vector<std::string> missingKeys_;
};

} // namespace Modules::Audio
