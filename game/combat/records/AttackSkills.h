// Attack skills as the content sets them: the contract every kind fulfils and the data
// of the kinds the default content uses. Each character runs its own copy of the
// editor-set skill (Copy, then Initialize); the editor-set skill itself never attacks.
//
// The records are data only: what an attack does in the scene (projectiles, strikes)
// lives in the combat library, which hands each kind its attack through the kind's
// Runtime when it is linked. A kind without a runtime attacks with nothing.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/Reflect.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/types/Exceptions.h"
#include "engine/types/Object.h"
#include "game/characters/records/PushParameters.h"
#include "game/combat/IBuff.h"

#include <functional>
#include <typeinfo>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Character {
class ICharacterManager;
}
namespace Brimrock::Data {
class CharacterInfo;
}

namespace Brimrock::Skills {

// What a projectile may stick into.
enum class BulletPierceTargetType { None = 0, Environment = 2, Character = 3 };

// The arguments of one attack. `enemy` may be none; `from` is the bullet origin, `aimPoint`
// the aim point, `layer` the physics layer the projectiles hit and `destroyVfxName` the
// shooter's effect for a projectile that hits an obstacle. `group` (a group attack only)
// lists the heroes that share the skill.
struct AttackRequest {
    Character::ICharacterManager* enemy = nullptr;
    Engine::Vector3 from;
    Engine::Vector3 aimPoint;
    int damage = 0;
    bool isCritical = false;
    int layer = 0;
    std::string destroyVfxName;
    const std::vector<Character::ICharacterManager*>* group = nullptr;
};

// An attack as editor-set data, in the contract's slot order. Two skills with the same Id
// count as the same skill (switching skills, group attacks).
class IAttackSkill : public Engine::Object {
public:
    virtual const std::string& Id() const = 0;
    // Projectiles bounce off walls / pass through targets; other parts change these at
    // run time on a character's copy.
    virtual bool CanRicochet() const { return false; }
    virtual void SetCanRicochet(bool /*value*/) {}
    virtual bool CanGoThrough() const { return false; }
    virtual void SetCanGoThrough(bool /*value*/) {}
    // The attack timer runs even without a target in range.
    virtual bool CanBeUsedWithoutTarget() const { return false; }
    // Heroes that share this skill attack together, led by the first of them.
    virtual bool ShouldGroupAttack() const { return false; }
    // An operation that a kind does not carry out fails with a not-implemented error.
    // A fresh per-character copy with the editor-set settings and no run-time state.
    virtual std::shared_ptr<IAttackSkill> Copy() const;
    // Makes this copy what Copy of `source` would give, keeping its own storage; false
    // (and nothing changed) when `source` is another kind. Only for a copy nobody else
    // holds and that is not bound (never initialised, or disposed).
    virtual bool CopyFrom(const IAttackSkill& /*source*/) { return false; }
    // Binds the copy to its character (`info` may be none).
    virtual void Initialize(const std::shared_ptr<Data::CharacterInfo>& /*info*/,
                            Character::ICharacterManager* /*sender*/)
    {
    }
    virtual void TryAttack(Character::ICharacterManager* enemy, const Engine::Vector3& myPosition,
                           const Engine::Vector3& targetPosition, int damage, bool isCritical, int layer,
                           const std::string& destroyVfxName);
    virtual void TryAttackInGroup(Character::ICharacterManager* enemy, const Engine::Vector3& initPosition,
                                  const Engine::Vector3& targetPosition, int damage, bool isCritical, int layer,
                                  const std::string& destroyVfxName,
                                  const std::vector<Character::ICharacterManager*>& group);
    // Releases what the copy holds (subscriptions).
    virtual void Dispose() {}
};

using AttackSkillPtr = std::shared_ptr<IAttackSkill>;

// What the combat library gives a kind: its attack, and the binding and release of a copy.
// `skill` is the copy that attacks. Empty functions do nothing.
template <class Skill>
struct AttackRuntime {
    std::function<void(Skill& skill)> initialize;
    std::function<void(Skill& skill, const AttackRequest& request)> tryAttack;
    // Only the kinds that attack as a group give this; `request.group` is set.
    std::function<void(Skill& skill, const AttackRequest& request)> tryAttackInGroup;
    std::function<void(Skill& skill)> dispose;
};

// The common body of the kinds below: the copy, the runtime per kind and the owner.
template <class Skill>
class AttackSkillKind : public IAttackSkill {
public:
    static AttackRuntime<Skill>& Runtime()
    {
        static AttackRuntime<Skill> runtime;
        return runtime;
    }

    std::shared_ptr<IAttackSkill> Copy() const override
    {
        auto copy = std::make_shared<Skill>(static_cast<const Skill&>(*this));
        copy->ResetRuntimeState();
        return copy;
    }
    bool CopyFrom(const IAttackSkill& source) override
    {
        if (typeid(source) != typeid(Skill) || typeid(*this) != typeid(Skill)) return false;
        auto& self = static_cast<Skill&>(*this);
        self = static_cast<const Skill&>(source);
        self.ResetRuntimeState();
        return true;
    }
    void Initialize(const std::shared_ptr<Data::CharacterInfo>& /*info*/, Character::ICharacterManager* sender) override
    {
        characterManager = sender;
        if (Runtime().initialize) Runtime().initialize(static_cast<Skill&>(*this));
    }
    void TryAttack(Character::ICharacterManager* enemy, const Engine::Vector3& myPosition,
                   const Engine::Vector3& targetPosition, int damage, bool isCritical, int layer,
                   const std::string& destroyVfxName) override
    {
        if (!Runtime().tryAttack) return;
        AttackRequest request{enemy, myPosition, targetPosition, damage, isCritical, layer, destroyVfxName, nullptr};
        Runtime().tryAttack(static_cast<Skill&>(*this), request);
    }
    void TryAttackInGroup(Character::ICharacterManager* enemy, const Engine::Vector3& initPosition,
                          const Engine::Vector3& targetPosition, int damage, bool isCritical, int layer,
                          const std::string& destroyVfxName,
                          const std::vector<Character::ICharacterManager*>& group) override
    {
        if (!Runtime().tryAttackInGroup) {
            IAttackSkill::TryAttackInGroup(enemy, initPosition, targetPosition, damage, isCritical, layer,
                                           destroyVfxName, group);
            return;
        }
        AttackRequest request{enemy, initPosition, targetPosition, damage, isCritical, layer, destroyVfxName, &group};
        Runtime().tryAttackInGroup(static_cast<Skill&>(*this), request);
    }
    void Dispose() override
    {
        if (Runtime().dispose) Runtime().dispose(static_cast<Skill&>(*this));
    }

    // The owner, set by Initialize; none for a skill that was never initialised.
    Character::ICharacterManager* characterManager = nullptr;
    // Whatever the runtime keeps for this copy (subscriptions); none on a fresh copy.
    std::shared_ptr<void> runtimeState;

protected:
    void ResetRuntimeState()
    {
        characterManager = nullptr;
        runtimeState.reset();
    }
};


// Shoots one or more pooled projectiles toward the aim point.
class RangeAttackSkill : public AttackSkillKind<RangeAttackSkill> {
public:
    enum class PartitionType { Range = 0, Circle = 1 };

    const std::string& Id() const override
    {
        static const std::string id = "RangeAttackSkill";
        return id;
    }
    bool CanRicochet() const override { return canRicochet; }
    void SetCanRicochet(bool value) override { canRicochet = value; }
    bool CanGoThrough() const override { return canGoThrough; }
    void SetCanGoThrough(bool value) override { canGoThrough = value; }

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

    // Run-time state of a copy: the aim point of the latest attack and the share of the
    // fan between neighbouring projectiles.
    Engine::Vector3 targetPosition;
    float singleAngle = 0.0f;

private:
    friend class AttackSkillKind<RangeAttackSkill>;
    void ResetRuntimeState()
    {
        AttackSkillKind::ResetRuntimeState();
        targetPosition = Engine::Vector3::zero;
        singleAngle = 0.0f;
    }
};

// A close-combat blow: a sphere test at an offset point, hits inside a cone.
class MeleeAttackSkill : public AttackSkillKind<MeleeAttackSkill> {
public:
    const std::string& Id() const override
    {
        static const std::string id = "MeleeAttackSkill";
        return id;
    }
    // A strike neither bounces nor passes through.
    bool CanRicochet() const override { throw Engine::NotImplementedException("[MeleeAttackSkill] CanRicochet"); }
    void SetCanRicochet(bool) override { throw Engine::NotImplementedException("[MeleeAttackSkill] CanRicochet"); }
    bool CanGoThrough() const override { throw Engine::NotImplementedException("[MeleeAttackSkill] CanGoThrough"); }
    void SetCanGoThrough(bool) override { throw Engine::NotImplementedException("[MeleeAttackSkill] CanGoThrough"); }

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
class BullRamAttackSkill : public AttackSkillKind<BullRamAttackSkill> {
public:
    const std::string& Id() const override
    {
        static const std::string id = "BullRamAttackSkill";
        return id;
    }
    bool CanRicochet() const override { throw Engine::NotImplementedException("[BullRamAttackSkill] CanRicochet"); }
    void SetCanRicochet(bool) override { throw Engine::NotImplementedException("[BullRamAttackSkill] CanRicochet"); }
    bool CanGoThrough() const override { throw Engine::NotImplementedException("[BullRamAttackSkill] CanGoThrough"); }
    void SetCanGoThrough(bool) override { throw Engine::NotImplementedException("[BullRamAttackSkill] CanGoThrough"); }

    float splashAngle = 0.0f;
    float attackCheckRange = 0.0f;
    Character::PushParametersPtr pushParameters = std::make_shared<Character::PushParameters>();

    BRIM_FIELDS(splashAngle, attackCheckRange, pushParameters)
};

// Summons minions instead of dealing damage: a circle grows halfway between the summoner and
// the squad, then minions of the chosen kinds of the current location rise out of it. Live
// minions are capped; at the cap the summoner cannot attack. When the summoner dies the
// pending summoning is dropped and, when asked, its minions are killed one by one.
class SummonerAttackSkill : public AttackSkillKind<SummonerAttackSkill> {
public:
    const std::string& Id() const override
    {
        static const std::string id = "SummonerAttackSkill";
        return id;
    }
    bool CanRicochet() const override { throw Engine::NotImplementedException("[SummonerAttackSkill] CanRicochet"); }
    void SetCanRicochet(bool) override { throw Engine::NotImplementedException("[SummonerAttackSkill] CanRicochet"); }
    bool CanGoThrough() const override { throw Engine::NotImplementedException("[SummonerAttackSkill] CanGoThrough"); }
    void SetCanGoThrough(bool) override { throw Engine::NotImplementedException("[SummonerAttackSkill] CanGoThrough"); }
    // Keeps the record: an overkill phase moves the summoner's death to the overkill's end.
    void Initialize(const std::shared_ptr<Data::CharacterInfo>& info, Character::ICharacterManager* sender) override
    {
        characterInfo = info;
        AttackSkillKind::Initialize(info, sender);
    }

    int minionTypes = 0;               // EnemyType flags of the minions; 0 selects every kind
    int minionSpawnCount = 5;          // passes per attack; a pass makes one minion of every id
    int limitMinionSpawnCount = 20;    // cap on live minions, applied to passes
    std::string bookWindUpVfx;         // wind-up effect at the weapon
    float delayShowBookWindUpVfxSeconds = 1.0f;
    std::string mobDestroyVfx;         // on the summoner when it dies
    std::string minionDestroyVfx;      // on each minion killed after that
    bool showFxMinionAndSummonerDestroy = false;
    bool skipHonestDestroyMinionVfxFx = false; // the minion effect for every other minion only
    std::string spawnVfx;              // the circle; empty disables summoning
    std::string spawnMinionGroundVfx;  // at each minion's spawn point
    float delayMinionSpawnGroundFxSeconds = 1.0f;
    Engine::AnimationCurve startFallCurve; // ease of a minion's rise; no keys: the default one
    float startFallDurationSeconds = 1.0f; // 0.1..3
    float spawnPointMinionOffsetY = 3.0f;  // depth a minion rises from
    float minionSpawnRadius = 5.0f;
    float durationSpawnFxScaleSeconds = 1.0f; // the circle grows in this time, then the minions come
    bool canDestroyMinions = false;
    Character::PushParametersPtr minionPushSettings; // knock-back of the killing hit; may be none
    float delayBetweenDieAndDestroyMinionsSeconds = 1.0f;
    float destroyMinionsDelayIntervalSeconds = 1.0f; // 0..3, upper bound of each minion's delay

    BRIM_FIELDS(minionTypes, minionSpawnCount, limitMinionSpawnCount, bookWindUpVfx, delayShowBookWindUpVfxSeconds,
                mobDestroyVfx, minionDestroyVfx, showFxMinionAndSummonerDestroy, skipHonestDestroyMinionVfxFx,
                spawnVfx, spawnMinionGroundVfx, delayMinionSpawnGroundFxSeconds, startFallCurve,
                startFallDurationSeconds, spawnPointMinionOffsetY, minionSpawnRadius, durationSpawnFxScaleSeconds,
                canDestroyMinions, minionPushSettings, delayBetweenDieAndDestroyMinionsSeconds,
                destroyMinionsDelayIntervalSeconds)
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        Engine::Json::KeepWithin(ctx, "startFallDurationSeconds", startFallDurationSeconds, 0.1f, 3.0f, 1.0f);
        Engine::Json::KeepWithin(ctx, "destroyMinionsDelayIntervalSeconds", destroyMinionsDelayIntervalSeconds, 0.0f,
                                 3.0f, 1.0f);
    }

    // Run-time state of a copy: the owner's record (from Initialize).
    std::shared_ptr<Data::CharacterInfo> characterInfo;

private:
    friend class AttackSkillKind<SummonerAttackSkill>;
    void ResetRuntimeState()
    {
        AttackSkillKind::ResetRuntimeState();
        characterInfo.reset();
    }
};

// A volley attack of heroes: needles appear one by one at the points of a pattern of the
// weapon, wait frozen in the air and fly off together; one attack is split into volleys.
// Heroes that share the skill with shouldGroupAttack fire one group attack through their
// leader: needles appear in stages around the squad and each flies a moment after it
// appeared. Needles never ricochet nor go through: the copy clears both flags.
class IceNeedlesAttackSkill : public AttackSkillKind<IceNeedlesAttackSkill> {
public:
    const std::string& Id() const override
    {
        static const std::string id = "IceNeedlesAttackSkill";
        return id;
    }
    bool CanRicochet() const override { return canRicochet; }
    void SetCanRicochet(bool value) override { canRicochet = value; }
    bool CanGoThrough() const override { return canGoThrough; }
    void SetCanGoThrough(bool value) override { canGoThrough = value; }
    bool ShouldGroupAttack() const override { return shouldGroupAttack; }

    std::string projectileType;
    float changeTargetTrajectoryPercent = 0.0f; // 0..1: largest progress a needle may be redirected at
    bool shouldGroupAttack = false;
    float betweenSpawnProjectileDelayInGroup = 0.15f; // seconds
    float betweenSpawnStageDelayInGroup = 0.15f;
    float betweenAttackSpawnInGroup = 0.15f;          // from a group needle's appearance to its flight
    int maxStagesCountGroup = 3;
    int characterCountMaxPercent = 0;                 // 1..100
    int projectilesCount = 0;                         // over all volleys of one attack
    float betweenSpawnDelay = 0.15f;
    float shootAfterSpawnDelay = 0.15f;
    int dischargeCount = 3;                           // volleys per attack, at least 1
    float dischargeDelay = 0.15f;
    bool canShootingAtMove = false;
    std::string spawnFx;
    std::string enemyHitFx;                           // the needles' destroy effect
    float durationBulletScaleAtSpawnSeconds = 0.2f;
    Engine::AnimationCurve animationCurve;
    bool aimAtPlayer = false;
    float bulletSpeed = 0.0f;
    bool canRicochet = false;
    bool canGoThrough = false;
    float bulletRange = 0.0f;
    Engine::AnimationCurve bulletSpeedCurve;
    std::vector<BulletPierceTargetType> pierceableTypes;
    std::vector<std::shared_ptr<Combat::IBuff>> buffs; // shared by the copies

    BRIM_FIELDS(projectileType, changeTargetTrajectoryPercent, shouldGroupAttack, betweenSpawnProjectileDelayInGroup,
                betweenSpawnStageDelayInGroup, betweenAttackSpawnInGroup, maxStagesCountGroup,
                characterCountMaxPercent, projectilesCount, betweenSpawnDelay, shootAfterSpawnDelay, dischargeCount,
                dischargeDelay, canShootingAtMove, spawnFx, enemyHitFx, durationBulletScaleAtSpawnSeconds,
                animationCurve, aimAtPlayer, bulletSpeed, canRicochet, canGoThrough, bulletRange, bulletSpeedCurve,
                pierceableTypes, buffs)
    // Content: fewer than one volley is an error, read as one.
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        Engine::Json::KeepWithin(ctx, "dischargeCount", dischargeCount, 1, std::numeric_limits<int>::max(), 1);
    }

private:
    friend class AttackSkillKind<IceNeedlesAttackSkill>;
    void ResetRuntimeState()
    {
        AttackSkillKind::ResetRuntimeState();
        canRicochet = false;
        canGoThrough = false;
    }
};

// An enemy's ray swept across the squad: a charge ray aims beside the squad when the
// attack timer runs out, and when the attack lands the main ray sweeps to the other side,
// hurting what stands around its end. The end of every beam is announced as the owner's
// custom state finish.
class BeamAttackSkill : public AttackSkillKind<BeamAttackSkill> {
public:
    const std::string& Id() const override
    {
        static const std::string id = "BeamAttackSkill";
        return id;
    }
    bool CanRicochet() const override { return canRicochet; }
    void SetCanRicochet(bool value) override { canRicochet = value; }
    bool CanGoThrough() const override { return canGoThrough; }
    void SetCanGoThrough(bool value) override { canGoThrough = value; }
    void TryAttackInGroup(Character::ICharacterManager*, const Engine::Vector3&, const Engine::Vector3&, int, bool, int,
                          const std::string&, const std::vector<Character::ICharacterManager*>&) override
    {
        throw Engine::NotSupportedException("[BeamAttackSkill] TryAttackInGroup");
    }

    std::string projectileType;
    float radiusOffset = 0.0f;       // added to the squad radius
    float maxAngle = 0.0f;           // degrees of random deviation of the sweep line
    float speed = 1.0f;              // units per second along the sweep
    float damageRadius = 0.5f;
    float damageInterval = 0.5f;     // seconds between damage ticks
    float stopAttackDistance = 999.0f;
    std::string chargeVfx;
    std::string surfaceVfx;
    std::string hitVfx;
    std::string indicationPointVfx;
    std::vector<std::shared_ptr<Combat::IBuff>> buffs; // shared by the copies

    BRIM_FIELDS(projectileType, radiusOffset, maxAngle, speed, damageRadius, damageInterval, stopAttackDistance,
                chargeVfx, surfaceVfx, hitVfx, indicationPointVfx, buffs)
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        Engine::Json::KeepWithin(ctx, "speed", speed, 0.01f, 1000.0f, 1.0f);
        Engine::Json::KeepWithin(ctx, "damageInterval", damageInterval, 0.02f, 1000.0f, 0.5f);
    }

    bool canRicochet = false;
    bool canGoThrough = false;

private:
    friend class AttackSkillKind<BeamAttackSkill>;
    void ResetRuntimeState()
    {
        AttackSkillKind::ResetRuntimeState();
        canRicochet = false;
        canGoThrough = false;
    }
};

} // namespace Brimrock::Skills
