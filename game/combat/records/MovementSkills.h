// Enemy movement skills as the content sets them: the contract every kind fulfils and
// the data of the walking kinds. An enemy never runs the editor-set skill: its movement
// controller runs a copy (Copy, then Initialize), feeds it the current speed and calls
// Move once per physics step in which the enemy is neither blocked nor slowed to 0.
//
// The records are data only: what a kind does in the scene (agents, bodies, the charge
// arrow) lives in the combat library, which hands each kind its behaviour through the
// kind's Runtime when it is linked. Without a runtime a kind keeps its flags and speed
// and never moves.
//
// Common rules of the kinds, unless a kind says otherwise:
//  - speed: the last SetMovementSpeed value when one was given, else the stats' speed;
//  - allowed switch: true at creation; while false, Move only reports "not moving";
//  - Move starts by reporting "not moving";
//  - arrival is reported as CharacterEvents.ReachCharacterTarget(enemy), by most kinds in
//    every step within the stopping distance.
#pragma once

#include "engine/core/Handle.h"
#include "engine/content/Json.h"
#include "engine/core/Reflect.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "engine/types/Object.h"
#include "game/characters/records/Stats.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Engine {
class Transform;
}
namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Skills {

// Hides the enemy from the heroes' aim (true) or shows it again (false).
using BlockedAimCallback = std::function<void(bool)>;

// The contract, in its slot order. An operation a kind does not carry out fails with a
// not-implemented error.
class IMovementSkill : public Engine::Object {
public:
    // The wind-up before a state's action starts (only a ram has one).
    virtual float WindUpTime() const { return 0.0f; }

    // 0: binds the copy to the enemy's root and manager; `stoppingDistance` is how near the
    // target counts as arrived. May be called again on the same copy.
    virtual void Initialize(Engine::Transform* transform, Character::ICharacterManager* characterManager,
                            float stoppingDistance);
    // 1: a fresh copy with every editor-set setting of the kind and no run-time state.
    virtual std::shared_ptr<IMovementSkill> Copy() const;
    // 2: allows or stops movement.
    virtual void SetMovementState(bool isAllowed);
    // 3: the enemy's current speed (after slow-downs); overrides the stats' speed.
    virtual void SetMovementSpeed(float movementSpeed);
    // 4: one physics step. `targetPosition` is where to go (may be none), `rotationTarget`
    // a point to face instead (may be none); `isMoving` reports whether the enemy moved.
    virtual void Move(const Character::Stats& stats, const std::optional<Engine::Vector3>& targetPosition,
                      const BlockedAimCallback& blockedAim, bool& isMoving,
                      const std::optional<Engine::Vector3>& rotationTarget);
    // 5: ends the copy's own activity (subscriptions, agent).
    virtual void Dispose();

    // Makes this (disposed) copy what Copy of `source` would give, without making one, so
    // that a mover can keep the copies it let go of for later states: true when both are
    // of the same kind, else nothing changes. The run-time state object is kept for the
    // kind's initialize to clear and use again (every kind replaces or clears it there).
    virtual bool CopyFrom(const IMovementSkill& /*source*/) { return false; }
};

using MovementSkillPtr = std::shared_ptr<IMovementSkill>;

// The arguments of one Move.
struct MoveRequest {
    const Character::Stats& stats;
    const std::optional<Engine::Vector3>& targetPosition;
    const BlockedAimCallback& blockedAim;
    const std::optional<Engine::Vector3>& rotationTarget;
};

// What the combat library gives a kind. `skill` is the running copy. An empty function
// leaves the kind's default (see MovementSkillKind).
template <class Skill>
struct MovementRuntime {
    std::function<void(Skill& skill)> initialize;
    std::function<void(Skill& skill, bool isAllowed)> setMovementState;
    std::function<void(Skill& skill, float movementSpeed)> setMovementSpeed;
    std::function<void(Skill& skill, const MoveRequest& request, bool& isMoving)> move;
    std::function<void(Skill& skill)> dispose;
};

// The common body of the kinds below: the copy, the runtime per kind and the state every
// kind binds.
template <class Skill>
class MovementSkillKind : public IMovementSkill {
public:
    static MovementRuntime<Skill>& Runtime()
    {
        static MovementRuntime<Skill> runtime;
        return runtime;
    }

    std::shared_ptr<IMovementSkill> Copy() const override
    {
        auto copy = std::make_shared<Skill>(static_cast<const Skill&>(*this));
        copy->ResetRuntimeState();
        return copy;
    }
    bool CopyFrom(const IMovementSkill& source) override
    {
        if (typeid(source) != typeid(Skill) || typeid(*this) != typeid(Skill)) return false;
        auto& self = static_cast<Skill&>(*this);
        std::shared_ptr<void> state = std::move(runtimeState);
        self = static_cast<const Skill&>(source);
        self.ResetRuntimeState();
        runtimeState = std::move(state);
        return true;
    }
    void Initialize(Engine::Transform* root, Character::ICharacterManager* manager, float stopping) override
    {
        transform = root;
        characterManager = manager;
        stoppingDistance = stopping;
        if (Runtime().initialize) Runtime().initialize(static_cast<Skill&>(*this));
    }
    void SetMovementState(bool isAllowed) override
    {
        if (Runtime().setMovementState)
            Runtime().setMovementState(static_cast<Skill&>(*this), isAllowed);
        else
            isMovementAllowed = isAllowed;
    }
    void SetMovementSpeed(float value) override
    {
        if (Runtime().setMovementSpeed)
            Runtime().setMovementSpeed(static_cast<Skill&>(*this), value);
        else
            movementSpeed = value;
    }
    void Move(const Character::Stats& stats, const std::optional<Engine::Vector3>& targetPosition,
              const BlockedAimCallback& blockedAim, bool& isMoving,
              const std::optional<Engine::Vector3>& rotationTarget) override
    {
        isMoving = false;
        if (!Runtime().move) return;
        Runtime().move(static_cast<Skill&>(*this), MoveRequest{stats, targetPosition, blockedAim, rotationTarget},
                       isMoving);
    }
    void Dispose() override
    {
        if (Runtime().dispose) Runtime().dispose(static_cast<Skill&>(*this));
    }

    // The speed for a step: the given one when set, else the stats'.
    float SpeedFor(const Character::Stats& stats) const { return movementSpeed ? *movementSpeed : stats.movementSpeed; }

    // Bound by Initialize; none on a fresh copy.
    Engine::Handle<Engine::Transform> transform;
    Character::ICharacterManager* characterManager = nullptr;
    float stoppingDistance = 0.0f;
    bool isMovementAllowed = true;
    std::optional<float> movementSpeed;
    // Whatever the runtime keeps for this copy (agent, body, subscriptions).
    std::shared_ptr<void> runtimeState;

protected:
    void ResetRuntimeState()
    {
        transform.Reset();
        characterManager = nullptr;
        stoppingDistance = 0.0f;
        isMovementAllowed = true;
        movementSpeed.reset();
        runtimeState.reset();
    }
};

// Turns in place toward the hero.
class StayStillMovementSkill : public MovementSkillKind<StayStillMovementSkill> {
public:
    bool needRotationToTheHero = true;
    float rotationSpeed = 0.1f; // interpolation factor per physics step
    BRIM_FIELDS(needRotationToTheHero, rotationSpeed)
};

// Walks to the target on the navigation mesh; it has no allowed flag of its own and
// switches its agent instead.
class NavMeshWalkMovementSkill : public MovementSkillKind<NavMeshWalkMovementSkill> {
public:
    bool needRotationToTheHero = true;
    float angularSpeed = 100.0f; // degrees per second for the agent
    bool customAcceleration = false;
    float acceleration = 8.0f;
    BRIM_FIELDS(needRotationToTheHero, angularSpeed, customAcceleration, acceleration)

    // Run-time state of a copy.
    float sqrStoppingDistance = 0.0f;
    float interpolateValue = 0.0f; // turning progress at the stop, 0..1

private:
    friend class MovementSkillKind<NavMeshWalkMovementSkill>;
    void ResetRuntimeState()
    {
        MovementSkillKind::ResetRuntimeState();
        sqrStoppingDistance = 0.0f;
        interpolateValue = 0.0f;
    }
};

// Wanders between random points around where it started, pausing at each.
class PatrolMovementSkill : public MovementSkillKind<PatrolMovementSkill> {
public:
    float angularSpeed = 100.0f;   // degrees per second for the agent
    float endAngularSpeed = 0.1f;  // interpolation factor of the turn at a stop
    Engine::Vector2 moveDelay;     // pause range in seconds (x to y)
    int randMoveValue = 0;         // patrol range in whole units; at least 1 to wander
    BRIM_FIELDS(angularSpeed, endAngularSpeed, moveDelay, randMoveValue)

    // Run-time state of a copy.
    bool waiting = false;
    Engine::Vector3 startPlace;
    Engine::Vector3 lastPoint;
    std::vector<Engine::Vector3> points;
    float sqrStoppingDistance = 0.0f;

private:
    friend class MovementSkillKind<PatrolMovementSkill>;
    void ResetRuntimeState()
    {
        MovementSkillKind::ResetRuntimeState();
        waiting = false;
        startPlace = Engine::Vector3::zero;
        lastPoint = Engine::Vector3::zero;
        points.clear();
        sqrStoppingDistance = 0.0f;
    }
};

// Keeps within a distance band of the target: backs away when too near, closes in when
// too far, gives up after a time limit or in front of an obstacle.
class KeepingDistanceMovementSkill : public MovementSkillKind<KeepingDistanceMovementSkill> {
public:
    bool needRotationToTheHero = true;
    float rotationSpeed = 0.1f;               // interpolation factor per physics step
    float minimumAttackDistanceOffset = 12.0f; // the band's near edge is stopping distance minus this
    float maximumAttackDistanceOffset = 5.0f;  // the band's far edge is stopping distance minus this
    float durationLimitTime = 3.0f;           // seconds
    float obstacleDistance = 4.0f;            // units
    BRIM_FIELDS(needRotationToTheHero, rotationSpeed, minimumAttackDistanceOffset, maximumAttackDistanceOffset,
                durationLimitTime, obstacleDistance)

    // Run-time state of a copy.
    float accumulatedTime = 0.0f;
    int layerMask = 0;

private:
    friend class MovementSkillKind<KeepingDistanceMovementSkill>;
    void ResetRuntimeState()
    {
        MovementSkillKind::ResetRuntimeState();
        accumulatedTime = 0.0f;
        layerMask = 0;
    }
};

// Winds up, then charges in a straight line past the target. One copy makes one charge:
// its end point is never cleared, so afterwards it reports arrival in every step.
class RamMovementSkill : public MovementSkillKind<RamMovementSkill> {
public:
    // The charge ends this near its end point (not the stopping distance of Initialize).
    static constexpr float RamStoppingDistance = 1.2f;

    float WindUpTime() const override { return windUpAnimTime; }

    float ramSpeed = 6.0f;
    float windUpAnimTime = 0.0f;       // seconds
    float targetPositionOffset = 0.0f; // how far past the target the charge aims
    bool needRotationToTheHero = true;
    float rotationSpeed = 0.1f;
    std::string indicatorVFX;          // effect id of the charge arrow
    BRIM_FIELDS(ramSpeed, windUpAnimTime, targetPositionOffset, needRotationToTheHero, rotationSpeed, indicatorVFX)

    // Run-time state of a copy.
    std::optional<Engine::Vector3> savedTargetPosition; // the charge's end point
    float startTimer = 0.0f;

private:
    friend class MovementSkillKind<RamMovementSkill>;
    void ResetRuntimeState()
    {
        MovementSkillKind::ResetRuntimeState();
        savedTargetPosition.reset();
        startTimer = 0.0f;
    }
};

// Flies straight at the target point, following its height too, and hovers there:
// arrival in every step within the stopping distance.
class FlyMovementSkill : public MovementSkillKind<FlyMovementSkill> {
public:
    // The bottom of a flyer's movement capsule sits this high above its object's origin.
    static constexpr float ColliderOffsetY = 1.1f;

    bool needRotationToTheHero = true;
    float rotationSpeed = 0.1f; // interpolation factor per physics step
    BRIM_FIELDS(needRotationToTheHero, rotationSpeed)
};

// Flies like FlyMovementSkill while weaving from side to side: each step's new point is
// pushed along the enemy's right by sin(game time x period) x amplitude, so the weave adds
// up from step to step.
class FlySinMovementSkill : public MovementSkillKind<FlySinMovementSkill> {
public:
    float period = 2.0f;
    float amplitude = 0.1f; // units per physics step at the crest
    bool needRotationToTheHero = true;
    float rotationSpeed = 0.1f;
    BRIM_FIELDS(period, amplitude, needRotationToTheHero, rotationSpeed)

    // Run-time state of a copy: the points of the current step.
    Engine::Vector3 pos;
    Engine::Vector3 direction;

private:
    friend class MovementSkillKind<FlySinMovementSkill>;
    void ResetRuntimeState()
    {
        MovementSkillKind::ResetRuntimeState();
        pos = Engine::Vector3::zero;
        direction = Engine::Vector3::zero;
    }
};

// Leaps to the target point ten times faster than it walks, its height following the
// curve over the jump's progress. Arrival is reported once, in the step after landing; a
// jump from where the enemy already stands ends at once, without arrival.
class JumpMovementSkill : public MovementSkillKind<JumpMovementSkill> {
public:
    float amplitude = 3.0f;                  // the jump's height scale
    Engine::Vector2Int fromToRange{2, 5};    // landing-point range of random movement, units per axis
    Engine::AnimationCurve curve;            // progress 0..1 -> height factor
    BRIM_FIELDS(amplitude, fromToRange, curve)

    Engine::Vector2Int FromToRange() const { return fromToRange; }

    // Run-time state of a copy.
    Engine::Vector3 pos;
    float startDistance = 0.0f; // horizontal distance when the jump started
    bool jumping = false;

private:
    friend class MovementSkillKind<JumpMovementSkill>;
    void ResetRuntimeState()
    {
        MovementSkillKind::ResetRuntimeState();
        pos = Engine::Vector3::zero;
        startDistance = 0.0f;
        jumping = false;
    }
};

// Dives into the ground (its effect plays), vanishes after disappearTimer and reappears
// where the target was when the dive started after appearTimer (both unscaled, counted from
// the dive), hidden from the heroes' aim in between.
class UnderGroundMovementSkill : public MovementSkillKind<UnderGroundMovementSkill> {
public:
    float disappearTimer = 0.0f; // seconds from the dive until hidden
    float appearTimer = 0.0f;    // seconds from the dive until back; must exceed disappearTimer
    std::string vfxName;         // effect id played at both moments
    BRIM_FIELDS(disappearTimer, appearTimer, vfxName)
    // Content: reappearing before vanishing would leave the enemy hidden and unaimable for
    // good, so such a record is refused.
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        if (appearTimer > disappearTimer) return;
        ctx.Error("appearTimer (" + std::to_string(appearTimer) + ") must be greater than disappearTimer (" +
                  std::to_string(disappearTimer) + ")");
    }

    // Run-time state of a copy.
    bool isUnderGround = false;
    BlockedAimCallback blockForAim;

private:
    friend class MovementSkillKind<UnderGroundMovementSkill>;
    void ResetRuntimeState()
    {
        MovementSkillKind::ResetRuntimeState();
        isUnderGround = false;
        blockForAim = nullptr;
    }
};

} // namespace Brimrock::Skills
