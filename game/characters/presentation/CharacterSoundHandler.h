// The sounds of one character: its attack sound whenever it attacks and its hit sound
// whenever it is hit, both played at its skin's centre through the game's sound service.
// The names come from the character's record; a record without sound info is silent.
//
// A name the sound table lacks plays nothing and is reported once per handler as a warning.
//
// A plain object the character's manager owns; it listens for as long as the character's
// root object exists, and stops when it is destroyed (whichever comes first).
// Main thread only.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"

#include <set>
#include <string>

namespace Brimrock::Character {

class ICharacterManager;

class CharacterSoundHandler {
public:
    explicit CharacterSoundHandler(ICharacterManager* characterManager);
    ~CharacterSoundHandler();
    CharacterSoundHandler(const CharacterSoundHandler&) = delete;
    CharacterSoundHandler& operator=(const CharacterSoundHandler&) = delete;

    void PlayAttackSound(ICharacterManager* attacker);
    void PlayDamageTakenSound(ICharacterManager* target);
    // Nothing for an empty name, nor for one the sound table lacked before (warned once).
    void PlaySound(const std::string& soundName, const Engine::Vector3& position);

private:
    // The world position of the skin's centre now (the root's without one).
    Engine::Vector3 CenterPosition() const;
    void Detach();

    ICharacterManager* characterManager_ = nullptr;
    // The character the attack listener is added for, taken while it is alive.
    const void* attackKey_ = nullptr;
    Engine::DisposablePtr damaged_;
    Engine::DisposablePtr rootBinding_;
    bool listensToAttacks_ = false;
    std::set<std::string> reportedMissing_;
};

} // namespace Brimrock::Character
