// The sound service of the services hub. It asks the sound manager's singleton for every
// operation (making the manager when there is none) and keeps only the current music.
#pragma once

#include "engine/types/Object.h"
#include "game/services/core/ISoundService.h"
#include "modules/audio/AudioSourceWrapper.h"

namespace Brimrock::Services {

class SoundService final : public Engine::Object, public ISoundService {
public:
    bool IsSoundEnabled() const override;
    void SetIsSoundEnabled(bool value) override;
    bool IsMusicEnabled() const override;
    void SetIsMusicEnabled(bool value) override;
    Modules::Audio::IAudioSourceWrapper* PlaySound(const std::string& name, const Engine::Vector3& position) override;
    Modules::Audio::IAudioSourceWrapper* TryPlaySound(const std::string& name, const Engine::Vector3& position,
                                                      bool& known) override;
    Modules::Audio::IAudioSourceWrapper* PlayMusic(std::string_view name) override;
    void StopMusic() override;

private:
    // The sound PlayMusic started last, for as long as that play lasts: once it ends, its
    // instance may be playing another sound.
    Modules::Audio::SoundHandle music_;
};

} // namespace Brimrock::Services
