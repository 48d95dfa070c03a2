// An enemy's manager: the component on the enemy's root that assembles the enemy and is
// its identity. The enemy asset service makes the root and the skin copy, adds the
// manager, calls Initialize and then initializes the skin. Initialize builds, in order:
//    1 root, record and skin stored
//    2 the stats for the current room (ApplyDifficulty of the record's base stats)
//    3 the stats handler (no damage filter, no combo)
//    4 sounds    5 the mover   6 the attack controller   7 the behaviour controller
//    8 the buffs handler*
//    9 the fall-down entrance
//   10 the blink tweener
//   11 the blocked-by-aim hook on the mover
//   12 the abilities handler*
//   13 the overkill controller
//   14 the record's start abilities*
//   15 the record's sound names kept, IsImpaled false
// (* a part that later work brings; the step stands in its place.)
#pragma once

#include "game/characters/managers/CharacterManager.h"

#include <memory>

namespace Brimrock::Data {
class EnemyInfo;
}
namespace Brimrock::Level {
class IOverKillController;
}

namespace Brimrock::Character {

class IEnemyBehaviourController;

class EnemyManager final : public CharacterManager {
public:
    bool IsHero() const override { return false; }
    const Data::CharacterSoundInfo* SoundInfo() const override { return soundInfo_; }
    std::shared_ptr<Data::CharacterInfo> CharacterInfo() const override;
    Combat::CharacterTargetVisualPresenter* CharacterTargetVisualPresenter() const override
    {
        return targetVisualPresenter_;
    }
    void SetCharacterTargetVisualPresenter(Combat::CharacterTargetVisualPresenter* presenter) override
    {
        targetVisualPresenter_ = presenter;
    }

    // Once, right after the manager is added.
    void Initialize(std::shared_ptr<Data::EnemyInfo> info, Engine::GameObject* root, Skins::SkinHandler* skin);

    // The stats for the current room: hp and atk times the current location's difficulty
    // for the running room (1 without a location), each truncated toward zero, hp never
    // below 1 so that every enemy can die; the other stats unchanged.
    Character::Stats ApplyDifficulty(const Character::Stats& stats) const;
    static Character::Stats ApplyDifficulty(const Character::Stats& stats, float difficulty);
    // The current location's difficulty for the running room (room 0 between levels).
    static float CurrentDifficulty();

    const std::shared_ptr<Data::EnemyInfo>& EnemyInfo() const { return enemyInfo_; }
    Level::IOverKillController* OverKillController() const { return overKillController_; }
    // The behaviour state machine; set before its first pattern starts.
    Character::IEnemyBehaviourController* EnemyBehaviourController() const { return behaviourController_; }

private:
    Level::IOverKillController* overKillController_ = nullptr;
    const Data::CharacterSoundInfo* soundInfo_ = nullptr;
    Character::IEnemyBehaviourController* behaviourController_ = nullptr;
    Combat::CharacterTargetVisualPresenter* targetVisualPresenter_ = nullptr;
    std::shared_ptr<Data::EnemyInfo> enemyInfo_;
};

} // namespace Brimrock::Character
