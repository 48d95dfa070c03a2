// What a range attack skill does in the scene: one attack launches its projectiles from
// the bullet origin toward the aim point, singly, as an even fan, as a full circle or at
// random angles inside the fan, at once or one after another through the framework
// scheduler. The skill's data is RangeAttackSkill (game/combat/records/AttackSkills.h);
// this library gives it its attack when linked.
//
// A projectile type that the projectile table does not list is a content error: it is
// logged once per name and that projectile is skipped, so an attack never throws for it.
#pragma once

#include "engine/math/Vector3.h"
#include "game/combat/records/AttackSkills.h"

namespace Engine {
class GameObject;
}
namespace Brimrock::Combat {

class BulletData;
class IBulletBehaviour;

class RangeAttack {
public:
    RangeAttack() = delete;

    // One attack of `skill` (the copy of a character).
    static void TryAttack(Skills::RangeAttackSkill& skill, const Skills::AttackRequest& request);
    // One projectile of an attack; skipped when no object can be had for the skill's type.
    static void CreateProjectile(Skills::RangeAttackSkill& skill, Character::ICharacterManager* enemy,
                                 const Engine::Vector3& initPosition, const Engine::Vector3& direction,
                                 float distanceToTarget, int damage, bool isCritical, int layer,
                                 const std::string& destroyVfxName);
    // Whether the projectile table lists `type`; a type it lacks is logged once per name,
    // naming the skill kind `skillId`.
    static bool IsBulletTypeListed(const std::string& type, const std::string& skillId);
    // The object's own projectile behaviour (switched on), or one added for its kind.
    static IBulletBehaviour* GetBulletBehaviour(Engine::GameObject* object);
    // The behaviour of the template's bullet type; a type without one is an
    // argument-out-of-range error.
    static IBulletBehaviour* CreateBulletBehaviour(BulletData* data, Engine::GameObject* object);
    // `direction` turned by `degrees` about the world's vertical axis (+z toward +x).
    static Engine::Vector3 Turn(const Engine::Vector3& direction, float degrees);
};

} // namespace Brimrock::Combat
