// Behaviour skills: a hero whose record names one fights through a behaviour tree
// instead of its attack controller's own timer (the controller still chooses targets;
// the tree's tasks strike through it, game/characters/behaviour_tree/HeroTasks.h).
//
// CharacterBehaviorSkillController is the component on every hero's root that keeps the
// hero's own copy of the record's skill and ticks it once per frame. The only kind,
// HeroMeleeAttackBehaviorSkill, adds a behaviour-tree component with the skill's tree to
// the hero's root and writes the tree's variables:
//   "HeroManager"                    the hero (none for a character that is not a hero)
//   "DistanceSwitchAttackMode"       the record's attack radius
//   "PercentIncrementDistanceAttack", "DistanceAttackRange", "SpeedAttackCurve",
//   "DelayBeforeSwitchAttackMode", "DistanceLimitToGroup"   the skill's fields
//   "SplashAngle", "WeaponOffset"    the attack skill's cone and offset, only when it is a
//                                    MeleeAttackSkill (else the tree keeps its own values)
// The tree advances only through the skill's Update.
//
// A melee behaviour skill without a tree logs an error and leaves the hero without one;
// the hero still counts as having a behaviour skill, so its attack controller does not
// attack on its own either. Main thread only.
#pragma once

#include "engine/bt/BehaviorTree.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/AnimationCurve.h"
#include "engine/types/Disposable.h"
#include "game/combat/ICharacterBehaviorSkillController.h"
#include "game/combat/records/BehaviorSkills.h"

#include <memory>

namespace Brimrock::Skills {

class HeroMeleeAttackBehaviorSkill : public ICharacterBehaviorSkill {
public:
    static constexpr const char* HeroManagerVariableType = "Brimrock.Character.SharedHeroManagerClass";

    std::shared_ptr<Engine::BT::BehaviorTreeAsset> externalBehaviorTree;
    float distanceAttackRange = 5.0f;             // units: the hero strikes from nearer than this
    float percentIncrementDistanceAttack = 10.0f; // 0 .. 100: how much farther from the squad an engaged target may go
    Engine::AnimationCurve speedAttackCurve;      // speed factor over a walk's progress (0 .. 1)
    float delayBeforeSwitchAttackMode = 0.5f;     // seconds of waiting after a fight
    float distanceLimitToGroup = 3.0f;            // units: a returning hero counts as back within this
    BRIM_FIELDS(externalBehaviorTree, distanceAttackRange, percentIncrementDistanceAttack, speedAttackCurve,
                delayBeforeSwitchAttackMode, distanceLimitToGroup)

    HeroMeleeAttackBehaviorSkill() = default;

    // The editor-set values (sharing the tree asset), no tree component.
    BehaviorSkillPtr Copy() const override;
    void Initialize(Character::ICharacterManager* characterManager) override;
    // One evaluation of the tree, when there is one.
    void Update() override;
    void Dispose() override {}

    Engine::BT::BehaviorTree* BehaviorTree() const { return behaviorTree.Get(); }

private:
    void WriteVariables(Engine::BT::BehaviorTree& tree, Character::ICharacterManager* characterManager) const;

    Engine::Handle<Engine::BT::BehaviorTree> behaviorTree;
};

} // namespace Brimrock::Skills

namespace Brimrock::Combat {

class CharacterBehaviorSkillController : public Engine::MonoBehaviour,
                                         public ICharacterBehaviorSkillController,
                                         public Engine::IDisposable {
public:
    // Keeps and initialises a copy of `behaviorSkill`; none leaves the controller empty.
    void Initialize(Character::ICharacterManager* characterManager,
                    const Skills::BehaviorSkillPtr& behaviorSkill) override;
    bool HasSkill() const override { return behaviorSkills != nullptr; }
    // Disposes the copy; a disposed controller ticks it no more (a dead hero's tree stays
    // where it was). The copy is kept, so the hero still counts as having a skill.
    void Dispose() override;

    const Skills::BehaviorSkillPtr& Skill() const { return behaviorSkills; }

    void Update() override;
    void OnDestroy() override { Dispose(); }

private:
    Skills::BehaviorSkillPtr behaviorSkills;
    bool disposed_ = false;
};

} // namespace Brimrock::Combat
