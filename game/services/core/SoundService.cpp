/*
 * Forwards sound and music requests to the sound manager, which is looked up anew on each call and
 * may be null, so every path tests it first. Plain sounds leave no state here; only the current
 * track is remembered, in music_, which PlayMusic sets through PlaySound and StopMusic clears.
 */
#include "game/services/core/SoundService.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Objects.h"
#include "engine/types/TypeRegistry.h"
#include "modules/audio/SoundManager.h"

#include <string>

namespace Brimrock::Services {

using Modules::Audio::IAudioSourceWrapper;
using Modules::Audio::SoundManager;

// Null only after the manager was destroyed for good (the application is quitting).
static SoundManager* Manager() { return SoundManager::Instance(); }

bool SoundService::IsSoundEnabled() const
{
    SoundManager* manager = Manager();
    return manager && manager->IsSoundEnabled();
}

void SoundService::SetIsSoundEnabled(bool value)
{
    // With no manager the value is dropped, not kept for later.
    if (SoundManager* manager = Manager()) manager->SetIsSoundEnabled(value);
}

bool SoundService::IsMusicEnabled() const
{
    SoundManager* manager = Manager();
    return manager && manager->IsMusicEnabled();
}

void SoundService::SetIsMusicEnabled(bool value)
{
    if (SoundManager* manager = Manager()) manager->SetIsMusicEnabled(value);
}

IAudioSourceWrapper* SoundService::PlaySound(const std::string& name, const Engine::Vector3& position)
{
    if (name.empty()) return nullptr;
    SoundManager* manager = Manager();
    if (!manager) return nullptr;
    return manager->Play(name, position, nullptr);
}

IAudioSourceWrapper* SoundService::TryPlaySound(const std::string& name, const Engine::Vector3& position, bool& known)
{
    // Set before the early returns, so an empty name or a null manager still reports known as
    // true; only UnknownKey turns it false.
    known = true;
    if (name.empty()) return nullptr;
    SoundManager* manager = Manager();
    if (!manager) return nullptr;
    SoundManager::PlayFault fault = SoundManager::PlayFault::None;
    IAudioSourceWrapper* instance = manager->TryPlay(name, position, nullptr, fault);
    if (fault == SoundManager::PlayFault::UnknownKey) {
        known = false;
        return nullptr;
    }
    // Also reached after a successful play, with fault still None.
    manager->ThrowFault(fault, name);
    return instance;
}

IAudioSourceWrapper* SoundService::PlayMusic(std::string_view name)
{
    // Must come before music_ is overwritten, or the old track could no longer be stopped. If
    // PlaySound then throws, the old music is already gone and music_ stays reset.
    StopMusic();
    IAudioSourceWrapper* music = PlaySound(std::string(name), Engine::Vector3::zero);
    music_ = Modules::Audio::SoundHandle(music);
    return music;
}

void SoundService::StopMusic()
{
    if (music_.IsEmpty()) return;
    // The source may have been destroyed elsewhere; the music is forgotten either way.
    if (IAudioSourceWrapper* music = music_.Get()) {
        // The wrapper can outlive its audio source, so the source is checked before use.
        if (Engine::AudioSource* source = music->Source(); Engine::IsAlive(source)) {
            source->Stop();
            Engine::Destroy(source->GetGameObject());
        }
    }
    music_.Reset();
}

} // namespace Brimrock::Services

BRIM_INTERFACE(Brimrock::Services::ISoundService, "Brimrock.Services")
BRIM_TYPE(Brimrock::Services::SoundService, "Brimrock.Services", .Implements<Brimrock::Services::ISoundService>())
