// One sound of the sound manager's table: the clip, given directly or as a link to a
// content asset, and the audio-source settings copied to every instance of the sound.
//
// A linked clip is loaded once (blocking or asynchronously, as the configuration says)
// and kept for the process, shared by every instance of the configuration. Content form:
//   {"$type": "Modules.Sound.SoundConfig", "soundType": 1, "loop": true,
//    "clip": {"$type": "AudioClip", "length": 60, "channels": 2, "frequency": 44100}}
// or, by link, "isAddressableAsset": true, "addressableClip": {"assetGUID": "..."}.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/threading/Task.h"
#include "framework/common/AssetLink.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <string>

namespace Modules::Audio {

class SoundConfig final : public Engine::ScriptableObject, public ISoundConfig {
public:
    // Read when isAddressableAsset.
    Corvel::AssetLink addressableClip;
    std::shared_ptr<Engine::AudioClip> clip;
    SoundType soundType = SoundType::Common;
    std::shared_ptr<Engine::AudioMixerGroup> outputGroup;
    bool loop = false;
    int priority = 128;     // 0 (most important) .. 256
    float volume = 1.0f;    // 0 .. 1
    float pitch = 1.0f;     // -3 .. 3
    float stereoPan = 0.0f; // -1 left .. 1 right
    float spatialBlend = 0.0f;
    float dopplerLevel = 1.0f;
    int spread = 0; // degrees
    Engine::AudioRolloffMode rolloffMode = Engine::AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    bool isAddressableAsset = false;
    // The linked clip loads asynchronously (else the load blocks the caller).
    bool isAsyncVersion = true;
    // The manager starts the asynchronous load when the start-up queue initializes it.
    bool shouldUsePreload = false;

    BRIM_FIELDS(addressableClip, clip, soundType, outputGroup, loop, priority, volume, pitch, stereoPan, spatialBlend,
                dopplerLevel, spread, rolloffMode, minDistance, maxDistance, isAddressableAsset, isAsyncVersion,
                shouldUsePreload)

    // The direct clip, else the linked clip once loaded, else none.
    std::shared_ptr<Engine::AudioClip> Clip() const override { return clip ? clip : audioClip_; }
    void SetClip(std::shared_ptr<Engine::AudioClip> value) override { clip = std::move(value); }
    std::shared_ptr<Engine::AudioMixerGroup> OutputGroup() const override { return outputGroup; }
    void SetOutputGroup(std::shared_ptr<Engine::AudioMixerGroup> value) override { outputGroup = std::move(value); }
    bool Loop() const override { return loop; }
    void SetLoop(bool value) override { loop = value; }
    int Priority() const override { return priority; }
    void SetPriority(int value) override { priority = value; }
    float Volume() const override { return volume; }
    void SetVolume(float value) override { volume = value; }
    float Pitch() const override { return pitch; }
    void SetPitch(float value) override { pitch = value; }
    float StereoPan() const override { return stereoPan; }
    void SetStereoPan(float value) override { stereoPan = value; }
    float SpatialBlend() const override { return spatialBlend; }
    void SetSpatialBlend(float value) override { spatialBlend = value; }
    float DopplerLevel() const override { return dopplerLevel; }
    void SetDopplerLevel(float value) override { dopplerLevel = value; }
    int Spread() const override { return spread; }
    void SetSpread(int value) override { spread = value; }
    Engine::AudioRolloffMode RolloffMode() const override { return rolloffMode; }
    void SetRolloffMode(Engine::AudioRolloffMode value) override { rolloffMode = value; }
    float MinDistance() const override { return minDistance; }
    void SetMinDistance(float value) override { minDistance = value; }
    float MaxDistance() const override { return maxDistance; }
    void SetMaxDistance(float value) override { maxDistance = value; }
    void Initialize(std::shared_ptr<Engine::AudioClip> currentClip) override { clip = std::move(currentClip); }

    SoundType TypeOfSound() const { return soundType; }
    void SetTypeOfSound(SoundType value) { soundType = value; }
    bool IsAddressableAsset() const { return isAddressableAsset; }
    bool IsAsyncVersion() const { return isAsyncVersion; }
    bool ShouldUsePreload() const { return shouldUsePreload; }
    // Whether the configuration names a clip at all: a direct one, a loaded one, or a link
    // to load one from.
    bool HasClipSource() const;

    // The linked clip, loaded now when it is not yet; throws std::runtime_error naming the
    // reason when the link gives no audio clip.
    std::shared_ptr<Engine::AudioClip> LoadAddressable();
    // The linked clip: at once when it is loaded, else when the load completes (on the main
    // thread). A link that gives no audio clip faults the task with std::runtime_error.
    // Calls made while nothing is loaded each start their own load.
    Engine::Task<std::shared_ptr<Engine::AudioClip>> LoadAddressableAsync();

    // The loaded linked clip, or none.
    const std::shared_ptr<Engine::AudioClip>& LoadedClip() const { return audioClip_; }

private:
    // Why the link cannot load (empty when it can be tried).
    std::string LinkProblem();

    // Kept for the process once the link loaded.
    std::shared_ptr<Engine::AudioClip> audioClip_;
};

} // namespace Modules::Audio
