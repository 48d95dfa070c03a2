// Character records: one per hero kind and per enemy kind, read alike through the virtual
// reads of CharacterInfo, and the two tables that reach them (heroes with their card
// upgrade tables and saved progress; enemies by the resource path of their records).
//
// Hero and enemy ids are their asset names without "Data_Heroes_Infos_" and
// "Data_Enemies_Infos_". Records are read-only at run time except for the stats that the
// spreadsheet rows write (SetRemoteData), the imported rows and the aim-priority cache.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Gradient.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/render/Sprite.h"
#include "framework/common/Collections.h"
#include "game/characters/records/CharacterMessagesInfo.h"
#include "game/characters/records/PushParameters.h"
#include "game/characters/records/Stats.h"
#include "game/combat/records/Abilities.h"
#include "game/combat/records/AttackSkills.h"
#include "game/combat/records/BehaviorSkills.h"
#include "game/combat/records/MovementSkills.h"
#include "game/combat/records/Squads.h"
#include "game/services/data/ContentLimits.h"
#include "game/services/data/Loot.h"
#include "game/services/data/RemoteData.h"
#include "game/services/data/VfxRecords.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brimrock::Data {

using Character::Stats;
using MessagesInfoPtr = std::shared_ptr<Character::Messages::CharacterMessagesInfo>;

// Attack and hit sound names of a character kind.
struct CharacterSoundInfo {
    std::string attackSoundName = "player_hit_01";
    std::string hitTakenSoundName = "damage_01";
    BRIM_FIELDS(attackSoundName, hitTakenSoundName)

    const std::string& AttackSoundName() const { return attackSoundName; }
    const std::string& HitTakenSoundName() const { return hitTakenSoundName; }
};

enum class HeroAttackType { None = 0, Range = 1, Melee = 2 };
enum class EnemyPriorityType { None = 0, Low = 1, Normal = 2, High = 3 };
enum class OverkillVisualType { None = 0, Color = 1, Shader = 2 };

// The data of one hero or enemy kind.
class CharacterInfo : public Engine::ScriptableObject {
public:
    Skills::BehaviorSkillPtr BehaviorSkill;
    // A record that leaves it out has the default names; one that sets it to null has no
    // sound info, and its character attacks and is hit silently.
    std::optional<CharacterSoundInfo> soundInfo = CharacterSoundInfo{};

    BRIM_FIELDS(BehaviorSkill, soundInfo)

    // None when the record has no sound info.
    const CharacterSoundInfo* SoundInfo() const { return soundInfo ? &*soundInfo : nullptr; }

    // The reads, each answering the base value unless the kind overrides it. The writes
    // change the base values only: a kind that overrides the read does not see them.
    virtual Stats BaseStats() const { return baseStats_; }
    void SetBaseStats(const Stats& stats) { baseStats_ = stats; }
    virtual float RbMass() const { return rbMass_; }
    virtual float RbDrag() const { return rbDrag_; }
    virtual float RbAngularDrag() const { return rbAngularDrag_; }
    virtual float AttackRadius() const { return attackRadius_; }
    void SetAttackRadius(float value) { attackRadius_ = value; }
    virtual float PushDistanceMultiplier() const { return pushDistanceMultiplier_; }
    virtual bool CanAttackBehindWalls() const { return false; }
    virtual Engine::Vector3 ColliderOffsets() const { return {}; }
    virtual bool IsPiercealble() const { return false; }
    virtual float AttackDistance() const { return attackDistance_; }
    void SetAttackDistance(float value) { attackDistance_ = value; }
    // Empty for none.
    virtual std::string DefaultWeaponId() const { return {}; }
    virtual float AttackPredictionCoeff() const { return 0.0f; }
    virtual CharacterVfxsInfoPtr GetCharacterVfxsInfo() const { return nullptr; }
    virtual float VfxsScalingMultiplier() const { return 1.0f; }
    virtual float CharacterSizeFactor() const { return characterSizeFactor_; }
    void SetCharacterSizeFactor(float value) { characterSizeFactor_ = value; }
    virtual MessagesInfoPtr GetCharacterMessagesInfo() const { return nullptr; }
    virtual bool LockRotationOnDeath() const { return false; }
    virtual bool FakeDeathAnimation() const { return false; }
    // Applies one spreadsheet row; the base does nothing.
    virtual void SetRemoteData(const CharacterRemoteData&) {}

protected:
    CharacterInfo() = default;

private:
    Stats baseStats_;
    float rbMass_ = 1.0f;
    float rbDrag_ = 1.0f;
    float rbAngularDrag_ = 1.0f;
    float attackRadius_ = 10.0f;
    float pushDistanceMultiplier_ = 1.0f;
    float attackDistance_ = 0.0f;
    float characterSizeFactor_ = 0.0f;
};

// One hero kind, "Data/Heroes/Infos/Data_Heroes_Infos_<id>".
class HeroInfo : public CharacterInfo {
public:
    static constexpr const char* IdPrefix = "Data_Heroes_Infos_";

    Stats baseStats;
    bool excludeAveragePosition = false;
    std::string defaultWeapon; // weapon id
    float attackPredictionCoeff = 0.0f;
    float attackPriorityIncrement = 1.0f;
    HeroAttackType attackType = HeroAttackType::Range;
    float attackSpeedModifier = 0.7f;
    int attackAngleModifier = 10;
    bool useClipsSystem = false;
    float mass = 5.0f;
    float drag = 1.0f;
    Engine::Vector4 colliderOffsets; // w is not read
    bool isPiercealble = false;
    float aimingRotationSpeed = 0.0f;
    float movementRotationSpeed = 0.0f;
    float preferredAngleInParty = 0.0f; // degrees, 0..360
    int radialLayerInParty = 0;
    float dashTime = 0.0f;
    float dashDistance = 0.0f;
    CharacterVfxsInfoPtr vfxsInfo;
    float vfxsScalingMultiplier = 1.0f;
    MessagesInfoPtr messageInfo;
    std::string ultimateName;
    float radius = 0.0f;
    float pushDistanceMultiplier = 0.0f; // the hero's own, unlike the base value 1
    bool canAttackBehindWalls = false;
    float acceleration = 0.0f;
    float navMeshStoppingDistance = 0.0f;
    float unitPositionRadius = 0.0f;
    std::vector<AbilityInfoPtr> startAbilities;
    std::vector<AbilityInfoPtr> levelUpAbilities;

    BRIM_FIELDS_DERIVED(CharacterInfo, baseStats, excludeAveragePosition, defaultWeapon, attackPredictionCoeff,
                        attackPriorityIncrement, attackType, attackSpeedModifier, attackAngleModifier, useClipsSystem,
                        mass, drag, colliderOffsets, isPiercealble, aimingRotationSpeed, movementRotationSpeed,
                        preferredAngleInParty, radialLayerInParty, dashTime, dashDistance, vfxsInfo,
                        vfxsScalingMultiplier, messageInfo, ultimateName, radius, pushDistanceMultiplier,
                        canAttackBehindWalls, acceleration, navMeshStoppingDistance, unitPositionRadius,
                        startAbilities, levelUpAbilities)

    std::string Id() const;

    Stats BaseStats() const override { return baseStats; }
    float RbMass() const override { return mass; }
    float RbDrag() const override { return drag; }
    float AttackRadius() const override { return radius; }
    float PushDistanceMultiplier() const override { return pushDistanceMultiplier; }
    bool CanAttackBehindWalls() const override { return canAttackBehindWalls; }
    Engine::Vector3 ColliderOffsets() const override { return {colliderOffsets.x, colliderOffsets.y, colliderOffsets.z}; }
    bool IsPiercealble() const override { return isPiercealble; }
    // A hero reaches as far as it can see: the largest finite float.
    float AttackDistance() const override;
    std::string DefaultWeaponId() const override { return defaultWeapon; }
    float AttackPredictionCoeff() const override { return attackPredictionCoeff; }
    CharacterVfxsInfoPtr GetCharacterVfxsInfo() const override { return vfxsInfo; }
    float VfxsScalingMultiplier() const override { return vfxsScalingMultiplier; }
    MessagesInfoPtr GetCharacterMessagesInfo() const override { return messageInfo; }
    void SetRemoteData(const CharacterRemoteData& row) override;
};

using HeroInfoPtr = std::shared_ptr<HeroInfo>;

enum class EnemyActionType { None = 0, AttackBehavior = 1, RandomMovement = 2, RandomIdle = 3, Movement = 4 };
enum class BehaviourStateFinishType {
    None = 0,
    Time = 1,
    AnimationFinish = 2,
    TargetReached = 3,
    RadiusEnter = 4,
    NonFinishable = 5,
    CustomEvent = 6,
};
enum class MovementStateType { None = 0, FixedPositionFollowing = 1, PlayerFollowing = 2, DistanceBreaking = 3 };

// One state of an enemy's behaviour pattern, as the behaviour state machine reads it.
class IEnemyBehaviourInfo : public Engine::Object {
public:
    virtual EnemyActionType ActionType() const = 0;
    virtual bool SkipAnimationWithCallActionType() const = 0;
    virtual std::string OnStateStartVFX() const = 0;
    virtual std::string OnStateFinishVFX() const = 0;
    virtual bool DestroyStartVFXOnStateFinish() const = 0;
    virtual bool DestroyInstantly() const = 0;
    virtual float StateTime() const = 0;
    virtual float MaximumFollowingDistance() const = 0;
    virtual float MinimumFollowingDistance() const = 0;
    virtual bool EndStateOnCollision() const = 0;
    virtual bool CollideWithPlayer() const = 0;
    virtual float PlayerCollisionRadius() const = 0;
    virtual bool CollideWithWalls() const = 0;
    virtual float WallCollisionRadius() const = 0;
    virtual bool DamageOnCollision() const = 0;
    virtual bool FixRotationOnPlayer() const = 0;
    virtual float Radius() const = 0;
    virtual bool CanCheckBehindWalls() const = 0;
    virtual bool UseCustomActionTrigger() const = 0;
    virtual std::string CustomTriggerName() const = 0;
    virtual std::string AnimationClipName() const = 0;
    virtual bool IsRandomTimer() const = 0;
    virtual bool IsOnceUsed() const = 0;
    virtual Engine::Vector2 RandomPercents() const = 0;
    virtual bool IsCustomAttack() const = 0;
    virtual std::string AgroVFX() const = 0;
    virtual Skills::AttackSkillPtr AttackSkill() const = 0;
    virtual Skills::MovementSkillPtr MovementSkill() const = 0;
    virtual float MovementSpeed() const = 0;
    virtual const Engine::AnimationCurve& MovementSpeedCurve() const = 0;
    virtual BehaviourStateFinishType StateFinishType() const = 0;
    virtual MovementStateType MovementType() const = 0;
    virtual bool OverrideDistance() const = 0;
    virtual float DistanceToTarget() const = 0;
};

using EnemyBehaviourInfoPtr = std::shared_ptr<IEnemyBehaviourInfo>;

class EnemyBehaviourStateInfo : public IEnemyBehaviourInfo {
public:
    EnemyActionType actionType = EnemyActionType::None;
    bool skipAnimationWithCallActionType = false;
    std::string onStateStartVFX;
    bool destroyStartVFXOnStateFinish = false;
    bool destroyInstantly = false;
    std::string onStateFinishVFX;
    bool useCustomActionTrigger = false;
    std::string customTriggerName;
    BehaviourStateFinishType stateFinishType = BehaviourStateFinishType::None;
    bool isOnceUsed = false;
    float radius = 0.0f;
    bool canCheckBehindWalls = false;
    std::string agroVFX;
    MovementStateType movementType = MovementStateType::None;
    float maximumFollowingDistance = 0.0f;
    float minimumFollowingDistance = 0.0f;
    Engine::Vector2 randomRange;
    std::string animationStateName;
    bool overrideDistance = false;
    float targetReachedDistance = 0.0f;
    bool isRandomTimer = false;
    float stateTime = 0.0f; // seconds
    bool endStateOnCollision = false;
    bool fixRotationOnPlayer = false;
    bool collideWithPlayer = false;
    float playerCollisionRadius = 0.0f;
    bool damageOnCollision = false;
    bool collideWithWalls = false;
    float wallsCollisionRadius = 0.0f;
    bool useCustomAttack = false;
    Skills::AttackSkillPtr attackSkill;
    Skills::MovementSkillPtr movementSkill;
    float movementSpeed = 0.0f;
    Engine::AnimationCurve movementSpeedCurve;

    BRIM_FIELDS(actionType, skipAnimationWithCallActionType, onStateStartVFX, destroyStartVFXOnStateFinish,
                destroyInstantly, onStateFinishVFX, useCustomActionTrigger, customTriggerName, stateFinishType,
                isOnceUsed, radius, canCheckBehindWalls, agroVFX, movementType, maximumFollowingDistance,
                minimumFollowingDistance, randomRange, animationStateName, overrideDistance, targetReachedDistance,
                isRandomTimer, stateTime, endStateOnCollision, fixRotationOnPlayer, collideWithPlayer,
                playerCollisionRadius, damageOnCollision, collideWithWalls, wallsCollisionRadius, useCustomAttack,
                attackSkill, movementSkill, movementSpeed, movementSpeedCurve)

    // The movement types the editor offers.
    static inline const std::vector<MovementStateType> MovementTypes{
        MovementStateType::FixedPositionFollowing, MovementStateType::PlayerFollowing,
        MovementStateType::DistanceBreaking};

    EnemyActionType ActionType() const override { return actionType; }
    bool SkipAnimationWithCallActionType() const override { return skipAnimationWithCallActionType; }
    std::string OnStateStartVFX() const override { return onStateStartVFX; }
    std::string OnStateFinishVFX() const override { return onStateFinishVFX; }
    bool DestroyStartVFXOnStateFinish() const override { return destroyStartVFXOnStateFinish; }
    bool DestroyInstantly() const override { return destroyInstantly; }
    float StateTime() const override { return stateTime; }
    float MaximumFollowingDistance() const override { return maximumFollowingDistance; }
    float MinimumFollowingDistance() const override { return minimumFollowingDistance; }
    bool EndStateOnCollision() const override { return endStateOnCollision; }
    bool CollideWithPlayer() const override { return collideWithPlayer; }
    float PlayerCollisionRadius() const override { return playerCollisionRadius; }
    bool CollideWithWalls() const override { return collideWithWalls; }
    float WallCollisionRadius() const override { return wallsCollisionRadius; }
    bool DamageOnCollision() const override { return damageOnCollision; }
    bool FixRotationOnPlayer() const override { return fixRotationOnPlayer; }
    float Radius() const override { return radius; }
    bool CanCheckBehindWalls() const override { return canCheckBehindWalls; }
    bool UseCustomActionTrigger() const override { return useCustomActionTrigger; }
    std::string CustomTriggerName() const override { return customTriggerName; }
    std::string AnimationClipName() const override { return animationStateName; }
    bool IsRandomTimer() const override { return isRandomTimer; }
    bool IsOnceUsed() const override { return isOnceUsed; }
    Engine::Vector2 RandomPercents() const override { return randomRange; }
    bool IsCustomAttack() const override { return useCustomAttack; }
    std::string AgroVFX() const override { return agroVFX; }
    Skills::AttackSkillPtr AttackSkill() const override { return attackSkill; }
    Skills::MovementSkillPtr MovementSkill() const override { return movementSkill; }
    float MovementSpeed() const override { return movementSpeed; }
    const Engine::AnimationCurve& MovementSpeedCurve() const override { return movementSpeedCurve; }
    BehaviourStateFinishType StateFinishType() const override { return stateFinishType; }
    MovementStateType MovementType() const override { return movementType; }
    bool OverrideDistance() const override { return overrideDistance; }
    float DistanceToTarget() const override { return targetReachedDistance; }
};

struct HeroAimPriority {
    HeroAttackType HeroAttack = HeroAttackType::None;
    int AimPriority = 0;
    BRIM_FIELDS(HeroAttack, AimPriority)
};

// One enemy kind, "Data/Enemies/Infos/Data_Enemies_Infos_<id>".
class EnemyInfo : public CharacterInfo, public ILoot {
public:
    static constexpr const char* IdPrefix = "Data_Enemies_Infos_";

    std::string skinType;
    Stats baseStats;
    Skills::AttackSkillPtr attackSkill;
    float attackDistance = 0.0f;
    float pushDistanceMultiplier = 1.0f;
    float attackPredictionCoeff = 0.0f;
    float mass = 0.0f;
    float drag = 1.0f;
    float angularDrag = 1.0f;
    Engine::Vector3 colliderOffsets;
    bool isPiercealble = false;
    float dropUltimateProgress = 0.0f; // 0..1
    std::vector<EnemyBehaviourInfoPtr> behaviourPatterns;
    CharacterVfxsInfoPtr vfxsInfo;
    float vfxsScalingMultiplier = 0.0f;
    MessagesInfoPtr messageInfo;
    float heightFactor = 1.0f;
    bool isPushable = false;
    std::vector<HeroAimPriority> heroAimPriorities;
    bool enableOverkill = false;
    bool isSkipOverkillAnimations = false;
    float duration = 0.0f; // overkill length, seconds
    int additionalHeals = 0;
    EnemyPriorityType overkillAimPriority = EnemyPriorityType::Normal;
    OverkillVisualType inOverkillVisualType = OverkillVisualType::Color;
    float blinkDuration = 0.25f;
    Engine::Gradient colorOverTime;
    float blinkPower = 0.0f; // 0..10
    float pushMultiplier = 0.0f;
    float deathPushesMultiplier = 1.0f;
    bool ignorePushes = false;
    Character::PushParametersPtr successPushParameters = std::make_shared<Character::PushParameters>();
    Character::PushParametersPtr failPushParameters = std::make_shared<Character::PushParameters>();
    bool shakeOnFell = false;
    bool shakeOnOverkill = false;
    std::string onDamagedVFX;
    std::string onOverkillVFX;
    std::string onFellVFX;
    bool useDelayedPush = false;
    float accumulationDelay = 0.2f;
    float maxPushDistance = 5.0f;
    float maxPushTime = 2.0f;
    bool useRepeatedPush = false;
    bool usePushAfterDeath = false;
    bool useDelayedPushAfterDeath = false;
    float accumulationAfterDeathDelay = 0.2f;
    Engine::AnimationCurve rotationSpeedAnimationCurve;
    bool lockRotationOnDeath = false;
    bool fakeDeathAnimation = false;
    bool isPiercable = true; // a spear may fly on through (not IsPiercealble)
    bool canBePuttedOnSpear = true;
    LootDropType lootDropType = LootDropType::None;
    int coins = 0;
    int experience = 0;
    float ultimateProgress = 0.0f; // 0..1
    int manaVisualCount = 0;
    float manaDropRate = 1.0f;     // 0..1
    std::vector<AbilityInfoPtr> startAbilities;

    BRIM_FIELDS_DERIVED(CharacterInfo, skinType, baseStats, attackSkill, attackDistance, pushDistanceMultiplier,
                        attackPredictionCoeff, mass, drag, angularDrag, colliderOffsets, isPiercealble,
                        dropUltimateProgress, behaviourPatterns, vfxsInfo, vfxsScalingMultiplier, messageInfo,
                        heightFactor, isPushable, heroAimPriorities, enableOverkill, isSkipOverkillAnimations,
                        duration, additionalHeals, overkillAimPriority, inOverkillVisualType, blinkDuration,
                        colorOverTime, blinkPower, pushMultiplier, deathPushesMultiplier, ignorePushes,
                        successPushParameters, failPushParameters, shakeOnFell, shakeOnOverkill, onDamagedVFX,
                        onOverkillVFX, onFellVFX, useDelayedPush, accumulationDelay, maxPushDistance, maxPushTime,
                        useRepeatedPush, usePushAfterDeath, useDelayedPushAfterDeath, accumulationAfterDeathDelay,
                        rotationSpeedAnimationCurve, lockRotationOnDeath, fakeDeathAnimation, isPiercable,
                        canBePuttedOnSpear, lootDropType, coins, experience, ultimateProgress, manaVisualCount,
                        manaDropRate, startAbilities)
    // Content: coins 0 .. MaxContentCoins (they add up into the saved soft currency),
    // manaVisualCount 0 .. MaxContentCount (each crystal is a scheduled flight).
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        Engine::Json::KeepWithin(ctx, "coins", coins, 0, MaxContentCoins, 0);
        Engine::Json::KeepWithin(ctx, "manaVisualCount", manaVisualCount, 0, MaxContentCount, 0);
    }

    std::string Id() const;
    bool IsBoss() const;

    // The aim priorities by hero attack type, a later entry of a type winning; the same
    // table object on every read.
    const std::map<HeroAttackType, int>& HeroAimPriorities() const;

    Stats BaseStats() const override { return baseStats; }
    float RbMass() const override { return mass; }
    float RbDrag() const override { return drag; }
    float RbAngularDrag() const override { return angularDrag; }
    float PushDistanceMultiplier() const override { return pushDistanceMultiplier; }
    Engine::Vector3 ColliderOffsets() const override { return colliderOffsets; }
    bool IsPiercealble() const override { return isPiercealble; }
    float AttackDistance() const override { return attackDistance; }
    float AttackPredictionCoeff() const override { return attackPredictionCoeff; }
    CharacterVfxsInfoPtr GetCharacterVfxsInfo() const override { return vfxsInfo; }
    float VfxsScalingMultiplier() const override { return vfxsScalingMultiplier; }
    float CharacterSizeFactor() const override { return heightFactor; }
    MessagesInfoPtr GetCharacterMessagesInfo() const override { return messageInfo; }
    bool LockRotationOnDeath() const override { return lockRotationOnDeath; }
    bool FakeDeathAnimation() const override { return fakeDeathAnimation; }
    void SetRemoteData(const CharacterRemoteData& row) override;

    // ILoot
    LootDropType GetLootDropType() const override { return lootDropType; }
    int Coins() const override { return coins; }
    int Experience() const override { return experience; }
    float UltimateProgress() const override { return ultimateProgress; }
    int ManaVisualCount() const override { return manaVisualCount; }
    float ManaDropRate() const override { return manaDropRate; }

private:
    mutable std::map<HeroAttackType, int> prioritiesCache_;
};

using EnemyInfoPtr = std::shared_ptr<EnemyInfo>;

class BossEnemyInfo : public EnemyInfo {
public:
    std::shared_ptr<Engine::Sprite> bossIcon;
    BRIM_FIELDS_DERIVED(EnemyInfo, bossIcon)

    const std::shared_ptr<Engine::Sprite>& BossIcon() const { return bossIcon; }
};

// Saved progress of one item (a hero); the members are the JSON keys of the preference.
struct ItemPersistentData {
    int level = 0;
    BRIM_FIELDS(level)
};

struct HeroPersistentData : ItemPersistentData {
    int currentCardsCount = 0;
    int currentTrophiesCount = 0;
    int currentRank = 0;
    std::vector<std::string> gadgetsIds;
    BRIM_FIELDS_DERIVED(ItemPersistentData, currentCardsCount, currentTrophiesCount, currentRank, gadgetsIds)
};

using HeroesProgress = std::map<std::string, HeroPersistentData>;

// "Data/Heroes/Data_Heroes".
class HeroesData : public Engine::ScriptableObject {
public:
    // The preference that holds the saved progress of every hero.
    static constexpr const char* PersistentDataKey = "heroes_persistent_data";

    Corvel::SerializableDictionary<std::string, HeroInfoPtr> infoPathsByIdes;
    Corvel::SerializableDictionary<std::string, SquadCardUpgradeDataPtr> upgradePathsByIds;
    int levelUpHpIncreaseValue = 0;
    int minHpToFilterDamage = 50;
    int lastChanceHp = 20;
    BRIM_FIELDS(infoPathsByIdes, upgradePathsByIds, levelUpHpIncreaseValue, minHpToFilterDamage, lastChanceHp)

    // Rows imported from the content spreadsheet, oldest first; not authored.
    std::vector<CharacterRemoteData> remoteData;

    // An id the table lacks is a key-not-found error.
    HeroInfoPtr GetInfo(const std::string& heroId) const { return infoPathsByIdes.At(heroId); }
    std::vector<std::string> AllIds() const { return infoPathsByIdes.Keys(); }
    SquadCardUpgradeDataPtr GetUpgradeInfo(const std::string& heroId) const { return upgradePathsByIds.At(heroId); }
    // Row `level` of the card's table, or nothing past the table; a card without a table
    // logs and gives nothing; a negative level is an out-of-range error.
    const SquadCardUpgrade* GetUpgradeInfoForLevel(const std::string& cardId, int level) const;
    bool IsFinalUpgrade(const std::string& cardId, int level) const;

    int LevelUpHpIncreaseValue() const { return levelUpHpIncreaseValue; }
    int MinHpToFilterDamage() const { return minHpToFilterDamage; }
    int LastChanceHp() const { return lastChanceHp; }
    std::vector<CharacterRemoteData>& RemoteData() { return remoteData; }

    // The saved progress, read afresh from the preference on every call. Text that cannot
    // be read is logged and counts as no progress; an entry that cannot be read drops only
    // that hero. Either way the text is first kept under "heroes_persistent_data.unreadable"
    // (numbered when that copy holds other text), so the next write loses nothing for good.
    static HeroesProgress HeroesPersistentData();
    // Writes the whole table (the preferences flush later).
    static void SetHeroesPersistentData(const HeroesProgress& progress);
    // The hero's record, stored at once as a new one when the table lacks it.
    static HeroPersistentData GetItemPersistentData(const std::string& id);
    static void SetItemPersistentData(const std::string& id, const HeroPersistentData& data);
    static void IncreaseItemUpgradeLevel(const std::string& id, int increaseLevelsCount);
};

// "Data/Enemies/Data_Enemies".
class EnemiesData : public Engine::ScriptableObject {
public:
    Corvel::SerializableDictionary<std::string, std::string> infoPathsByIdes; // id -> EnemyInfo path
    std::vector<std::string> skinTypes;
    BRIM_FIELDS(infoPathsByIdes, skinTypes)

    // Rows imported from the content spreadsheet, oldest first; not authored.
    std::vector<CharacterRemoteData> remoteData;

    // An id the table lacks is a key-not-found error. Callers load the record themselves.
    const std::string& GetInfoPath(const std::string& id) const { return infoPathsByIdes.At(id); }
    std::vector<std::string> Ids() const { return infoPathsByIdes.Keys(); }
    const std::vector<std::string>& SkinTypes() const { return skinTypes; }
    std::vector<CharacterRemoteData>& RemoteData() { return remoteData; }
};

} // namespace Brimrock::Data
