// What the strike skills do in the scene. At the hit a sphere around the attack point is
// tested for colliders of the target layer (trigger colliders excluded), and every
// collider strictly inside the cone of `splashAngle` in front of the owner's root gets one
// hit (CharacterEvents.DamageCharacter), in the order the physics query returns them: a
// character with two colliders inside is hit twice. A collider that belongs to no
// character is passed over.
//
// MeleeAttackSkill: the attack point is the bullet origin plus `offset` turned by the
// owner root's rotation; its effect plays there when the sphere finds anything, and a
// debug sphere marks the point for 2 s when asked. BullRamAttackSkill: the same test
// around the bullet origin, without offset, marker or effect. Neither needs a target.
// The data of both is in game/combat/records/AttackSkills.h; this library gives them their
// attack when linked.
#pragma once

#include "engine/math/Vector3.h"
#include "game/combat/records/AttackSkills.h"

#include <vector>

namespace Engine {
class Collider;
}

namespace Brimrock::Combat {

class MeleeAttack {
public:
    MeleeAttack() = delete;

    static void TryAttack(Skills::MeleeAttackSkill& skill, const Skills::AttackRequest& request);
    static void TryAttack(Skills::BullRamAttackSkill& skill, const Skills::AttackRequest& request);

    // The strike around `point` on the physics layer `layer` for `owner`, whose root gives
    // the cone's forward direction. False when the sphere found no collider at all.
    static bool Strike(Character::ICharacterManager* owner, const Engine::Vector3& point, float radius,
                       float splashAngle, const Character::PushParametersPtr& push, int damage, bool isCritical,
                       int layer);
    // The cone test and the hits over colliders an overlap already found.
    static void Strike(Character::ICharacterManager* owner, const Engine::Vector3& point,
                       const std::vector<Engine::Collider*>& colliders, float splashAngle,
                       const Character::PushParametersPtr& push, int damage, bool isCritical);
    // The attack point of a melee skill for `owner` (see the banner).
    static Engine::Vector3 AttackPoint(const Skills::MeleeAttackSkill& skill, Character::ICharacterManager* owner,
                                       const Engine::Vector3& myPosition);
};

} // namespace Brimrock::Combat
