// Attack skills as the content sets them: the contract every kind fulfils and the data
// of the kinds the default content uses. Each character runs its own copy of the
// editor-set skill; how a copy attacks arrives with the attack controllers.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/types/Object.h"
#include "game/characters/records/PushParameters.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Skills {

// What a projectile may stick into.
enum class BulletPierceTargetType { None = 0, Environment = 2, Character = 3 };

// An attack as editor-set data. Two skills with the same Id count as the same skill.
class IAttackSkill : public Engine::Object {
public:
    virtual std::string Id() const = 0;
};

using AttackSkillPtr = std::shared_ptr<IAttackSkill>;

// Shoots one or more pooled projectiles toward the aim point.
class RangeAttackSkill : public IAttackSkill {
public:
    enum class PartitionType { Range = 0, Circle = 1 };

    std::string Id() const override { return "RangeAttackSkill"; }

    std::string projectileType;      // a key of the projectile table
    float distanceFromBorder = 0.0f; // inset of the aim point from the room's edges
    int projectilesCount = 1;        // at least 1
    PartitionType partitionType = PartitionType::Range;
    int shootAngle = 0;              // fan width, 0..360 degrees
    bool randomizeDirectionInRange = false;
    float betweenShotsDelay = 0.0f;  // seconds; 0 fires all at once
    Engine::AnimationCurve animationCurve; // height over the flight
    bool aimAtRange = false;
    bool aimAtPlayer = false;
    bool bulletSpeedSpread = false;
    float speedSpreadPower = 0.0f;   // 0..1
    bool bulletRangeSpread = false;
    float rangeSpreadPower = 0.0f;   // 0..1
    float bulletSpeed = 0.0f;
    float bulletRange = 0.0f;
    Engine::AnimationCurve bulletSpeedCurve;
    bool canRicochet = false;
    bool canGoThrough = false;
    std::vector<BulletPierceTargetType> pierceableTypes;

    BRIM_FIELDS(projectileType, distanceFromBorder, projectilesCount, partitionType, shootAngle,
                randomizeDirectionInRange, betweenShotsDelay, animationCurve, aimAtRange, aimAtPlayer,
                bulletSpeedSpread, speedSpreadPower, bulletRangeSpread, rangeSpreadPower, bulletSpeed,
                bulletRange, bulletSpeedCurve, canRicochet, canGoThrough, pierceableTypes)
};

// A close-combat blow: a sphere test at an offset point, hits inside a cone.
class MeleeAttackSkill : public IAttackSkill {
public:
    std::string Id() const override { return "MeleeAttackSkill"; }

    float splashAngle = 0.0f;      // full cone opening, 0..360 degrees
    float attackCheckRange = 0.0f; // sphere radius
    Character::PushParametersPtr pushParameters = std::make_shared<Character::PushParameters>();
    Engine::Vector3 offset;        // attack point in the attacker's local axes
    bool debugCreatePrimitiveInAttackPoint = false;
    std::string applyPositionVfxType; // effect id at the attack point, empty for none

    BRIM_FIELDS(splashAngle, attackCheckRange, pushParameters, offset, debugCreatePrimitiveInAttackPoint,
                applyPositionVfxType)
};

// The contact hit of a charging enemy: the melee test around the bullet origin.
class BullRamAttackSkill : public IAttackSkill {
public:
    std::string Id() const override { return "BullRamAttackSkill"; }

    float splashAngle = 0.0f;
    float attackCheckRange = 0.0f;
    Character::PushParametersPtr pushParameters = std::make_shared<Character::PushParameters>();

    BRIM_FIELDS(splashAngle, attackCheckRange, pushParameters)
};

} // namespace Brimrock::Skills
