// What the enemy's assembly and the rest of the game see of an enemy's overkill
// controller.
#pragma once

#include "game/characters/ICharacterManager.h"
#include "game/services/data/CharacterRecords.h"

#include <memory>

namespace Brimrock::Level {

class IOverKillController {
public:
    virtual ~IOverKillController() = default;

    // In slot order.
    // The enemy record's enableOverkill.
    virtual bool IsOverKillEnabled() const = 0;
    // True from the death of an enemy with an overkill phase until the phase ends.
    virtual bool IsOverKillActive() const = 0;
    virtual void Initialize(Character::ICharacterManager* characterManager,
                            std::shared_ptr<Data::EnemyInfo> enemyInfo) = 0;
};

} // namespace Brimrock::Level
