// The game's sound front over the audio module's sound manager: the sound and music
// switches, a sound at a position, and one music track at a time.
#pragma once

#include "engine/math/Vector3.h"
#include "framework/startup/ModuleContracts.h"

#include <string>
#include <string_view>

namespace Brimrock::Services {

class ISoundService {
public:
    virtual ~ISoundService() = default;

    // The manager's switches (false while the manager is blocked); setting one mutes or
    // unmutes the sounds that follow it.
    virtual bool IsSoundEnabled() const = 0;
    virtual void SetIsSoundEnabled(bool value) = 0;
    virtual bool IsMusicEnabled() const = 0;
    virtual void SetIsMusicEnabled(bool value) = 0;

    // An empty name plays nothing and returns none; a name the manager does not know fails
    // as the manager fails.
    virtual Modules::Audio::IAudioSourceWrapper* PlaySound(const std::string& name, const Engine::Vector3& position) = 0;
    // As PlaySound, with a name the manager does not know answered instead of thrown:
    // `known` comes back false and nothing plays. Every other failure is thrown as by
    // PlaySound.
    virtual Modules::Audio::IAudioSourceWrapper* TryPlaySound(const std::string& name, const Engine::Vector3& position,
                                                              bool& known) = 0;
    // Stops the current music, then plays `name` at the origin as the new music (none and
    // no music for an empty name).
    virtual Modules::Audio::IAudioSourceWrapper* PlayMusic(std::string_view name) = 0;
    // Stops the current music and destroys its object; nothing without music, nor once the
    // music has ended (its object may be playing another sound by then).
    virtual void StopMusic() = 0;
};

} // namespace Brimrock::Services
