// The audio module's keyed sound service: a sound is played by a key that names its
// configuration; every play makes one sound instance under the manager, and removes those
// that have played out (not looping, no longer playing). One manager per process (a
// singleton component, made on first access).
//
// Least version: it plays configured keys at a position and applies the sound and music
// switches; limits, fades, pause and mute reasons, ad blocking and the per-frame reaper
// arrive with the audio module.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"
#include "framework/common/SingletonComponent.h"
#include "framework/startup/ModuleContracts.h"
#include "modules/audio/IAudioSourceWrapper.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Modules::Audio {

// One sound's clip and audio-source settings.
class SoundConfig : public Engine::ScriptableObject {
public:
    std::shared_ptr<Engine::AudioClip> clip;
    SoundType soundType = SoundType::Common;
    bool loop = false;
    float volume = 1.0f; // 0..1
    float pitch = 1.0f;
    BRIM_FIELDS(clip, soundType, loop, volume, pitch)
};

// The component on one sound instance.
class AudioSourceWrapper final : public Engine::MonoBehaviour, public IAudioSourceWrapper {
public:
    bool IsValid() const override { return source.IsAlive(); }
    Engine::AudioSource* Source() const override { return source.Get(); }

    Engine::Handle<Engine::AudioSource> source;
    SoundType typeOfSound = SoundType::Common;
    std::function<void(IAudioSourceWrapper*)> finishPlayCallback;
};

// One configured sound of a manager's template.
struct SoundEntry {
    std::string key;
    std::shared_ptr<SoundConfig> config;
    BRIM_FIELDS(key, config)
};

class SoundManager final : public Corvel::SingletonComponent<SoundManager>, public General::ISoundManager {
public:
    using FinishCallback = std::function<void(IAudioSourceWrapper*)>;

    // The sounds a template configures; added (AddSound) when the manager is created.
    std::vector<SoundEntry> sounds;
    BRIM_FIELDS(sounds)

    // The switches: setting one mutes or unmutes the live sounds that follow it.
    bool IsSoundEnabled() const { return isSoundEnabled_; }
    void SetIsSoundEnabled(bool value);
    bool IsMusicEnabled() const { return isMusicEnabled_; }
    void SetIsMusicEnabled(bool value);

    // Adds the key when absent; replaces its configuration only when asked. A null
    // configuration is ignored.
    void AddSound(const std::string& key, std::shared_ptr<SoundConfig> config, bool replaceIfExists = false);
    bool ContainsSound(const std::string& key) const { return soundConfigs_.count(key) > 0; }

    // Plays the sound configured under `key` at the world position. A key without a
    // configuration throws KeyNotFoundException "Sound with key <key> not found".
    IAudioSourceWrapper* Play(const std::string& key, const Engine::Vector3& position, FinishCallback finishPlayCallback);

protected:
    void OnCreated() override;

private:
    void ApplySwitch(SoundType type, bool enabled);

    std::map<std::string, std::shared_ptr<SoundConfig>> soundConfigs_;
    std::vector<Engine::Handle<AudioSourceWrapper>> activeSounds_;
    bool isSoundEnabled_ = true;
    bool isMusicEnabled_ = true;
};

} // namespace Modules::Audio
