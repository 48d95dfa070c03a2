/*
 * Counts an enemy's attack clock down and, once it has run out with nothing blocking the attack,
 * restarts it, then reads the behaviour state of that moment to choose between the animation call
 * and a silent pass.
 */
#include "game/combat/attack/EnemyAttackController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"

namespace Brimrock::Combat {

void EnemyAttackController::Initialize(Character::IStatsHandler* stats, Character::ICharacterManager* character,
                                       Character::ISkinHandler* skin, const Skills::AttackSkillPtr& skill,
                                       const std::shared_ptr<Data::CharacterInfo>& characterInfo)
{
    AttackControllerBase::Initialize(stats, character, skin, skill, characterInfo);
    // Stays null when the record is of another type, since the cast is checked.
    enemyInfo = std::dynamic_pointer_cast<Data::EnemyInfo>(characterInfo);
}

Character::IEnemyBehaviourController* EnemyAttackController::BehaviourController() const
{
    Engine::GameObject* root = characterManager ? characterManager->Root() : nullptr;
    // Without a manager, or with one that has no root, the component's own object is searched.
    if (!root) root = GetGameObject();
    return root ? root->GetComponent<Character::IEnemyBehaviourController>() : nullptr;
}

void EnemyAttackController::PhysicsStep(float deltaTime)
{
    currentAttackTimer -= deltaTime;
    // The clock first: while it runs, where the target stands does not matter.
    if (currentAttackTimer > 0.0f || IsAttackBlocked()) return;
    isAttacking = true;
    // Time overrun while blocked is not credited: a clock at -3 with a period of 2 goes to 2, not
    // to -1.
    currentAttackTimer = GetAttackTime();
    Character::IEnemyBehaviourController* behaviour = BehaviourController();
    const Character::IEnemyBehaviourStateController* state = behaviour ? behaviour->GetCurrentBehaviour() : nullptr;
    if (state && state->SkipAnimationWithCallActionType()) return;
    CallAttackAnimation();
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::EnemyAttackController, "Brimrock.Character.Attack")
