// The leaf tasks of the heroes' behaviour trees: a hero with the melee behaviour skill
// leaves its formation slot for an enemy that comes near the squad, walks to it, strikes
// it at the pace of its attack timer, waits a little and walks back to its slot; it gives
// up when the enemy dies or moves too far from the squad, and the player's steering
// breaks the wait. The tree assets arrange the tasks (content/Resources/Data/
// BehaviorTrees); the melee behaviour skill writes the variables they are bound to.
//
// Terms: the hero is the value of a task's "HeroManager" variable; its target is its
// attack controller's target; the slot is IHeroesGroupService::GetHeroTargetPosition;
// the squad moves while the player's finger is down (IsMovingGroup). Distances to a
// target are measured to its position flattened to y = 0.
//
// Between HeroMoveToTarget's or HeroMoveToHeroesGroup's start and HeroMoveToHeroesGroup's
// end the hero's mover is in its free state and does not pull the hero to its slot, so a
// tree ends every excursion with HeroMoveToHeroesGroup (also after an abort).
//
// Registered as "BtTasks.Actions.*" and "BtTasks.Conditionals.*" (a tree names them by
// their simple names). Main thread only, ticked by the hero's behaviour-skill controller.
#pragma once

#include "engine/bt/SharedVariable.h"
#include "engine/bt/Task.h"
#include "engine/core/Handle.h"
#include "game/characters/behaviour_tree/SharedCharacterVariables.h"

namespace Engine {
class NavMeshAgent;
}
namespace Brimrock::Combat {
class HeroAttackController;
}

namespace Brimrock::BtTasks {

// What the tasks ask of the hero and the squad.
namespace detail {
// The hero's navigation-mesh mover, or none.
Character::HeroNavMeshMovementController* MoverOf(Character::HeroManager* hero);
// The hero's attack target, or none.
Engine::Transform* TargetOf(Character::HeroManager* hero);
// The hero's movement speed stat (0 without stats).
float MovementSpeedOf(Character::HeroManager* hero);
// True while the player steers the squad.
bool IsSquadMoving();
// CharacterEvents.ChangeMovementState(hero, moving).
void ReportMoving(Character::HeroManager* hero, bool moving);
} // namespace detail

namespace Actions {

// An action on a hero.
class HeroAction : public Engine::BT::Action {
public:
    Character::SharedHeroManagerClass HeroManager;
    BRIM_FIELDS(HeroManager)

protected:
    Character::HeroManager* Hero() const { return HeroManager.Get(); }
};

// Publishes the hero's target in TargetTransform; succeeds once the target is nearer the
// hero than DistanceSwitchAttackMode, runs until then (also without a target).
class FindTargetInAttackDistance : public HeroAction {
public:
    Engine::BT::SharedFloat DistanceSwitchAttackMode;
    Engine::BT::SharedTransform TargetTransform;
    BRIM_FIELDS_DERIVED(HeroAction, DistanceSwitchAttackMode, TargetTransform)

    Engine::BT::TaskStatus OnUpdate() override;
};

// Succeeds at once; its debug drawing shows the hero's engagement and strike zones.
class HeroAttackDrawGizmo : public HeroAction {
public:
    Engine::BT::SharedFloat DistanceSwitchAttackMode;
    Engine::BT::SharedFloat DistanceAttackRange;
    Engine::BT::SharedFloat SplashAngle;
    Engine::BT::SharedVector3 WeaponOffset;
    BRIM_FIELDS_DERIVED(HeroAction, DistanceSwitchAttackMode, DistanceAttackRange, SplashAngle, WeaponOffset)

    Engine::BT::TaskStatus OnUpdate() override { return Engine::BT::TaskStatus::Success; }
    void OnDrawGizmos() override;
};

// Stands within DistanceAttackRange of the target and strikes whenever AttackTimer has
// reached the attack time (the timer then starts again from 0); follows a target that
// steps out of range with a quick start (acceleration AttackMoveNavmeshAcceleration).
// Runs while the target stays within DistanceSwitchAttackMode plus
// PercentIncrementDistanceAttack percent of the squad centre; succeeds when it is farther,
// dead or lost. While it runs the attack controller reports IsAttackingFromBehavior.
class HeroAttackRepeat : public HeroAction {
public:
    static constexpr float AttackMoveNavmeshAcceleration = 20.0f;

    Engine::BT::SharedFloat AttackTimer;
    Engine::BT::SharedFloat DistanceAttackRange;
    Engine::BT::SharedFloat DistanceSwitchAttackMode;
    Engine::BT::SharedFloat PercentIncrementDistanceAttack;
    BRIM_FIELDS_DERIVED(HeroAction, AttackTimer, DistanceAttackRange, DistanceSwitchAttackMode,
                        PercentIncrementDistanceAttack)

    void OnStart() override;
    Engine::BT::TaskStatus OnUpdate() override;
    void OnEnd() override;

    // The agent's acceleration when the task first started (restored at its end).
    float DefaultAcceleration() const { return defaultAcceleration; }

private:
    Engine::NavMeshAgent* Agent() const;

    Engine::Handle<Combat::HeroAttackController> heroAttackController;
    Engine::Handle<Engine::NavMeshAgent> navMeshAgent;
    Engine::Handle<Character::HeroNavMeshMovementController> movementController;
    float defaultAcceleration = 0.0f;
};

// What both walks share: the agent of the tree's object, whose speed follows the curve
// over the walk's progress from startDistance and is the hero's movement speed again
// when the walk ends.
class HeroWalk : public HeroAction {
public:
    void OnAwake() override;

protected:
    // The agent's speed for `current` units left of the walk.
    void SetCurveSpeed(float current, const Engine::AnimationCurve& curve);
    void RestoreSpeed();

    Engine::Handle<Engine::NavMeshAgent> navMeshAgent;
    float startDistance = 0.0f;
};

// Walks the hero back toward its slot at the curve speed until it is within
// DistanceLimitToGroup; at its end (also by an abort) it puts the hero on the nearest
// point of the navigation mesh and gives it back to its mover.
class HeroMoveToHeroesGroup : public HeroWalk {
public:
    Engine::BT::SharedAnimationCurve SpeedAttackCurve;
    Engine::BT::SharedFloat DistanceLimitToGroup;
    BRIM_FIELDS_DERIVED(HeroAction, SpeedAttackCurve, DistanceLimitToGroup)

    void OnStart() override;
    Engine::BT::TaskStatus OnUpdate() override;
    void OnEnd() override;

private:
    Engine::Handle<Character::HeroNavMeshMovementController> heroNavMeshMovementController;
};

// Walks the hero to the target at the curve speed until it is within DistanceAttackRange;
// succeeds at once without a target. The mover stays in its free state afterwards.
class HeroMoveToTarget : public HeroWalk {
public:
    Engine::BT::SharedFloat DistanceAttackRange;
    Engine::BT::SharedAnimationCurve SpeedAttackCurve;
    BRIM_FIELDS_DERIVED(HeroAction, DistanceAttackRange, SpeedAttackCurve)

    void OnStart() override;
    Engine::BT::TaskStatus OnUpdate() override;
    void OnEnd() override { RestoreSpeed(); }
};

// Adds the frame's scaled time to AttackTimer; succeeds.
class IncreaseAttackTimer : public Engine::BT::Action {
public:
    Engine::BT::SharedFloat AttackTimer;
    BRIM_FIELDS(AttackTimer)

    Engine::BT::TaskStatus OnUpdate() override;
};

} // namespace Actions

namespace Conditionals {

// A condition on a hero.
class HeroConditional : public Engine::BT::Conditional {
public:
    Character::SharedHeroManagerClass HeroManager;
    BRIM_FIELDS(HeroManager)

protected:
    Character::HeroManager* Hero() const { return HeroManager.Get(); }
};

// Succeeds while the hero lives, fails once it is dead.
class HeroIsDeath : public HeroConditional {
public:
    Engine::BT::TaskStatus OnUpdate() override;
};

// Fails while the squad moves, succeeds otherwise.
class IsMovingGroup : public HeroConditional {
public:
    Engine::BT::TaskStatus OnUpdate() override;
};

// The same test without a hero.
class HeroIsMovingGroup : public Engine::BT::Conditional {
public:
    Engine::BT::TaskStatus OnUpdate() override;
};

// Waits DelayBeforeSwitchAttackMode seconds of scaled time (or a random time in
// randomWaitMin .. randomWaitMax with randomWait), paused time not counted; ends at once
// when the squad moves.
class HeroWaitInAttackWithBreakAtMove : public Actions::HeroAction {
public:
    Engine::BT::SharedFloat DelayBeforeSwitchAttackMode;
    Engine::BT::SharedBool randomWait = false;
    Engine::BT::SharedFloat randomWaitMin = 1.0f;
    Engine::BT::SharedFloat randomWaitMax = 1.0f;
    BRIM_FIELDS_DERIVED(HeroAction, DelayBeforeSwitchAttackMode, randomWait, randomWaitMin, randomWaitMax)

    void OnStart() override;
    Engine::BT::TaskStatus OnUpdate() override;
    void OnPause(bool paused) override;
    void OnReset() override;

    float WaitDuration() const { return waitDuration; }

private:
    float waitDuration = 0.0f;
    float startTime = 0.0f;
    float pauseTime = 0.0f;
};

} // namespace Conditionals

namespace Actions {

// Fails when the squad stands nearer the target than DistanceSwitchAttackMode; succeeds
// otherwise, also without a target.
class HeroCheckAttackDistance : public Conditionals::HeroConditional {
public:
    Engine::BT::SharedFloat DistanceSwitchAttackMode;
    BRIM_FIELDS_DERIVED(HeroConditional, DistanceSwitchAttackMode)

    Engine::BT::TaskStatus OnUpdate() override;
};

} // namespace Actions

} // namespace Brimrock::BtTasks
