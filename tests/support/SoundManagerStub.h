// A silent sound manager for tests of its callers: every call does nothing, every switch
// reads on. Tests override what they look at.
#pragma once

#include "framework/startup/ModuleContracts.h"

#include <functional>
#include <memory>
#include <string>

namespace TestSupport {

// Holds no state, so no call affects a later one: the setters, mutes and pauses leave the getters'
// answers unchanged, and play requests return a null source without running their callbacks. A
// test derives from it and overrides the calls it observes, which callers then reach through the
// interface by virtual dispatch.
class SoundManagerStub : public Modules::General::ISoundManager {
public:
    bool IsSoundEnabled() const override { return true; }
    // The value is dropped: after SetIsSoundEnabled(false), IsSoundEnabled() still returns true.
    void SetIsSoundEnabled(bool) override {}
    bool IsMusicEnabled() const override { return true; }
    void SetIsMusicEnabled(bool) override {}
    void SetIsMutedGlobally(bool) override {}
    void AddSound(const std::string&, std::shared_ptr<Modules::Audio::ISoundConfig>, bool, int) override {}
    void AddSound(const std::string&, std::shared_ptr<Engine::AudioClip>, bool, int) override {}
    // False even for a name just passed to AddSound, so a caller that adds missing sounds adds
    // them again each time.
    bool ContainsSound(const std::string&) const override { return false; }
    IAudioSourceWrapper* InstantiateSound(const std::string&, const Engine::Vector3&, FinishPlayCallback) override { return nullptr; }
    // Overriding one Play overload in a derived class hides the others for calls made on that
    // derived type, though not through the interface.
    IAudioSourceWrapper* Play(const std::string&, FinishPlayCallback) override { return nullptr; }
    IAudioSourceWrapper* AddSoundAndPlay(const std::string&, std::shared_ptr<Engine::AudioClip>, FinishPlayCallback) override
    {
        return nullptr;
    }
    IAudioSourceWrapper* Play(const std::string&, const Engine::Vector3&, FinishPlayCallback) override { return nullptr; }
    void PlaySoundWithFade(IAudioSourceWrapper*, float, float, FinishPlayCallback) override {}
    // The completion function is never run, so a step that a caller chains to the fade's end does
    // not happen.
    void StopSoundWithFade(IAudioSourceWrapper*, float, std::function<void()>) override {}
    void Play(IAudioSourceWrapper*) override {}
    void Pause(IAudioSourceWrapper*, const std::string&) override {}
    void PauseAll(const std::string&) override {}
    void Unpause(IAudioSourceWrapper*, const std::string&) override {}
    void UnpauseAll(const std::string&) override {}
    void Mute(IAudioSourceWrapper*, const std::string&) override {}
    void MuteAll(const std::string&) override {}
    void Unmute(IAudioSourceWrapper*, const std::string&) override {}
    void UnmuteAll(const std::string&) override {}
    bool Stop(IAudioSourceWrapper*) override { return false; }
    void StopAll() override {}
    void SetMuted(IAudioSourceWrapper*, bool, const std::string&) override {}
    void SetMutedAll(bool, const std::string&) override {}
    void ToggleSoundAvailability(bool) override {}
    void SetBlocked(bool, const std::string&) override {}
};

} // namespace TestSupport
