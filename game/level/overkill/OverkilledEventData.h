// The end of an enemy's overkill phase, as the character family carries it: which enemy,
// whether hits completed the phase (rather than its time running out), and whether the
// camera should shake for it. An enemy kind without an overkill phase ends it at its
// death, never completed and never shaking.
#pragma once

#include "game/characters/ICharacterManager.h"

namespace Brimrock::Level {

class OverkilledEventData {
public:
    OverkilledEventData(Character::ICharacterManager* characterManager, bool isSuccess, bool isShakeEnabled)
        : characterManager_(characterManager), isSuccess_(isSuccess), isShakeEnabled_(isShakeEnabled)
    {
    }

    // The enemy; alive while the event is delivered.
    Character::ICharacterManager* CharacterManager() const { return characterManager_; }
    bool IsSuccess() const { return isSuccess_; }
    bool IsShakeEnabled() const { return isShakeEnabled_; }

private:
    Character::ICharacterManager* characterManager_;
    bool isSuccess_;
    bool isShakeEnabled_;
};

} // namespace Brimrock::Level
