// The attack component of a hero. On top of the base it chooses its own target by the
// aim score (HeroAim: distance, angle to the squad's side, the enemy's aim priority and how
// many heroes already aim at it, so the squad spreads its fire), keeps that spreading's
// bookkeeping in the enemy service and the target markers, runs the clips of the hero's
// weapon, leads group attacks of heroes that share a skill, handles shooting while the
// squad moves with a random delay before the first shot at a new target, and blocks
// itself while its hero is pushed, dead, between rooms or driven by a behaviour skill.
//
// Rulings of this implementation:
//  - A group follower (no target of its own) adds and removes no aim priority: the
//    priorities change only for a target the hero keeps.
//  - A dead hero keeps its target; its hand-overs reach the animation side, which
//    ignores dead characters.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"
#include "game/combat/attack/AttackControllerBase.h"
#include "game/services/data/CharacterRecords.h"

#include <memory>

namespace Brimrock::Character {
class IHeroesGroupService;
}
namespace Brimrock::Level {
class IEnemyService;
}
namespace Brimrock::Data {
class WeaponInfo;
struct VfxInfo;
} // namespace Brimrock::Data

namespace Brimrock::Combat {

// The target scorer of one hero.
class HeroAim {
public:
    static constexpr float LowPriorityScore = 9999.0f;
    static constexpr float HighPriorityScore = -9999.0f;

    HeroAim(Engine::Transform* checkRoot, const Data::HeroInfo& heroInfo);

    // The best enemy in range and on screen, or none.
    Character::ICharacterManager* GetNewTarget() const;
    // An enemy character whose root exists, not blocked, still in the enemies list, and
    // alive or with its overkill phase enabled.
    bool IsEnemyValid(Character::ICharacterManager* enemy) const;
    bool IsEnemyBehindWall(Character::ICharacterManager* enemy) const;
    bool CanAimEnemy(Character::ICharacterManager* enemy, float distance) const;
    // Dead with its overkill phase enabled.
    static bool IsInOverkill(Character::ICharacterManager* enemy);
    // Within the main camera's viewport (x and y both in [0, 1]).
    static bool IsOnScreen(const Engine::Vector3& point);

    float AttackPriorityIncrement() const { return attackPriorityIncrement; }

private:
    // IsEnemyValid; without `lookUp` the enemy is known to be in the enemies list.
    bool IsValid(Character::ICharacterManager* enemy, bool lookUp) const;

    Engine::Handle<Engine::Transform> checkRoot;
    float radius = 10.0f;
    bool canAttackBehindWalls = false;
    float attackPriorityIncrement = 1.0f;
    float distancePriorityMultiplier = 0.75f;
    float anglePriorityMultiplier = 0.1f;
    Data::HeroAttackType attackType = Data::HeroAttackType::Range;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroupService;
    std::shared_ptr<Level::IEnemyService> enemyService;
};

class HeroAttackController final : public AttackControllerBase, public IClipHolder {
public:
    ~HeroAttackController() override;

    void Initialize(Character::IStatsHandler* stats, Character::ICharacterManager* character,
                    Character::ISkinHandler* skin, const Skills::AttackSkillPtr& skill,
                    const std::shared_ptr<Data::CharacterInfo>& characterInfo) override;
    // The clips of the hero's weapon; the clip starts full.
    void SetClipSettings(bool useClips, const Data::WeaponInfo& weaponInfo);
    // The behaviour tree's own attack: a hand-over whose callback runs the attack process
    // while a target is set and alive (the blocked and reloading checks are skipped, the
    // clip check is not).
    void StartAttackAfterHitEventAnimation();
    void Dispose() override;

    float GetAttackTime() const override;
    void PhysicsStep(float deltaTime) override;
    void Attack() override;
    void CustomDrawGizmos() override;
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;

    int MaxClipCount() const override { return maxClipsCount; }
    float CurrentClipFilling() const { return currentClipFilling; }
    bool IsReloading() const { return isReloading; }
    Character::ICharacterManager* TargetCharacter() const;
    const HeroAim* Aim() const { return heroAim.get(); }

protected:
    void CallAnimationAttackInBase() override;

private:
    bool DrivenByBehaviour() const;
    bool IsDead() const;
    void AddEnemyPriority(Character::ICharacterManager* character, float value);
    bool IsInOverkillButIgnored(Character::ICharacterManager* enemy) const;
    void OnUpdateAttackTargets();
    void OnMovementStateChanged(Engine::Object* sender, bool isMoving);
    void FindNewTarget();
    void RandomizeShootingTime();
    void StartAttackProcess();
    void StartAttack();
    void ReloadStep(float deltaTime);
    void RaiseClipFilling(bool playVfx);
    void OnOwnDeath();

    Engine::Handle<Engine::GameObject> targetCharacterRoot;
    Character::ICharacterManager* targetCharacter = nullptr;
    std::shared_ptr<Data::HeroInfo> heroInfo;
    std::unique_ptr<HeroAim> heroAim;
    bool moving = false;
    bool useClipsSystem = false;
    int maxClipsCount = 0;
    float clipPerShot = 0.0f;
    float clipReloadTime = 0.0f;
    float currentClipFilling = 0.0f;
    bool isReloading = false;
    bool fullReload = false;
    bool actionReloading = false;
    int defaultAngle = 0;
    bool defaultRandomizationValue = false;
    Engine::TweenPtr shootDelay;
    bool canRunAndShoot = false;
    bool isNullTarget = false;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroupService;
    std::shared_ptr<Level::IEnemyService> enemyService;
    bool listening_ = false;
    bool enabledListening_ = false;
};

// Shows a hero's attack radius on the ground: the character's radius effect from the
// scene-object pool, under the hero's root, scaled to (radius, 1, radius).
class VisualRadiusPresenter final : public Engine::MonoBehaviour {
public:
    void Initialize(const std::shared_ptr<Data::CharacterVfxsInfo>& characterVfxInfo, float radius);
    Engine::GameObject* Effect() const { return effect_.Get(); }

private:
    Engine::Handle<Engine::GameObject> effect_;
};

} // namespace Brimrock::Combat
