// The attack component of an enemy. The enemy's behaviour gives it its target, the attack
// skill of the current state and its allowed switch; the component times the attacks and
// hands each one to the animation side. Unlike the base its timer runs down in every
// physics step, also while blocked or without a target in range, so an enemy whose target
// steps into range after a while attacks in that very step; and while the behaviour state
// it runs skips the attack animation, an elapsed timer restarts without a hand-over.
//
// The behaviour is the IEnemyBehaviourController on the enemy's root; an enemy without one
// (or before its first state) attacks normally. Enemies do not draw debug gizmos.
#pragma once

#include "game/combat/attack/AttackControllerBase.h"

#include <memory>

namespace Brimrock::Data {
class EnemyInfo;
}
namespace Brimrock::Character {
class IEnemyBehaviourController;
}

namespace Brimrock::Combat {

class EnemyAttackController final : public AttackControllerBase {
public:
    void OnFirstFrame() override {}
    void PhysicsStep(float deltaTime) override;
    // The base's, then keeps the enemy record (`characterInfo`, an EnemyInfo).
    void Initialize(Character::IStatsHandler* stats, Character::ICharacterManager* character,
                    Character::ISkinHandler* skin, const Skills::AttackSkillPtr& skill,
                    const std::shared_ptr<Data::CharacterInfo>& characterInfo) override;

    const std::shared_ptr<Data::EnemyInfo>& EnemyInfo() const { return enemyInfo; }
    // The behaviour on the owner's root; none without one.
    Character::IEnemyBehaviourController* BehaviourController() const;

private:
    std::shared_ptr<Data::EnemyInfo> enemyInfo;
};

} // namespace Brimrock::Combat
