#include "modules/audio/SoundManager.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/types/Exceptions.h"
#include "framework/startup/Services.h"

#include <algorithm>
#include <utility>

namespace Modules::Audio {

void SoundManager::OnCreated()
{
    SingletonComponent<SoundManager>::OnCreated();
    // The switches start from the player's statistics when they are registered.
    auto statistics = General::Services::StatisticsManager();
    SetIsSoundEnabled(statistics ? statistics->IsSoundEnabled() : true);
    SetIsMusicEnabled(statistics ? statistics->IsMusicEnabled() : true);
    for (const SoundEntry& entry : sounds) AddSound(entry.key, entry.config);
}

void SoundManager::SetIsSoundEnabled(bool value)
{
    isSoundEnabled_ = value;
    ApplySwitch(SoundType::Common, value);
}

void SoundManager::SetIsMusicEnabled(bool value)
{
    isMusicEnabled_ = value;
    ApplySwitch(SoundType::Music, value);
}

void SoundManager::ApplySwitch(SoundType type, bool enabled)
{
    for (const auto& handle : activeSounds_) {
        AudioSourceWrapper* sound = handle.Get();
        if (!sound || sound->typeOfSound != type) continue;
        if (Engine::AudioSource* source = sound->Source()) source->mute = !enabled;
    }
}

void SoundManager::AddSound(const std::string& key, std::shared_ptr<SoundConfig> config, bool replaceIfExists)
{
    if (!config) return;
    auto found = soundConfigs_.find(key);
    if (found == soundConfigs_.end())
        soundConfigs_.emplace(key, std::move(config));
    else if (replaceIfExists)
        found->second = std::move(config);
}

IAudioSourceWrapper* SoundManager::Play(const std::string& key, const Engine::Vector3& position,
                                        FinishCallback finishPlayCallback)
{
    auto found = soundConfigs_.find(key);
    if (found == soundConfigs_.end()) throw Engine::KeyNotFoundException("Sound with key " + key + " not found");
    const SoundConfig& config = *found->second;

    // A sound that has played out goes (its finish callback first), or every sound ever
    // played would stay under the manager for the life of the process.
    std::vector<Engine::Handle<AudioSourceWrapper>> done;
    std::erase_if(activeSounds_, [&done](const Engine::Handle<AudioSourceWrapper>& h) {
        AudioSourceWrapper* sound = h.Get();
        if (!sound) return true;
        Engine::AudioSource* source = sound->Source();
        if (source && (source->IsPlaying() || source->loop)) return false;
        done.push_back(h);
        return true;
    });
    for (const auto& h : done) {
        AudioSourceWrapper* sound = h.Get();
        if (!sound) continue;
        if (auto callback = std::exchange(sound->finishPlayCallback, nullptr)) callback(sound);
        if (AudioSourceWrapper* still = h.Get()) Engine::Destroy(still->GetGameObject());
    }

    Engine::GameObject* instance = Engine::GameObject::Create(key);
    instance->GetTransform()->SetParent(GetTransform(), true);
    instance->GetTransform()->SetPosition(position);
    auto* source = instance->AddComponent<Engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = config.clip;
    source->loop = config.loop;
    source->volume = config.volume;
    source->pitch = config.pitch;
    auto* wrapper = instance->AddComponent<AudioSourceWrapper>();
    wrapper->source = source;
    wrapper->typeOfSound = config.soundType;
    wrapper->finishPlayCallback = std::move(finishPlayCallback);
    source->mute = !(config.soundType == SoundType::Music ? isMusicEnabled_ : isSoundEnabled_);
    source->Play();
    activeSounds_.emplace_back(wrapper);
    return wrapper;
}

} // namespace Modules::Audio

BRIM_ASSET(Modules::Audio::SoundConfig, "Modules.Sound")
BRIM_COMPONENT(Modules::Audio::AudioSourceWrapper, "Modules.Sound")
BRIM_COMPONENT(Modules::Audio::SoundManager, "Modules.Sound", .Implements<Modules::General::ISoundManager>())
