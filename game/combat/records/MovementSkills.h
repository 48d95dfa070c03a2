// Enemy movement skills as the content sets them: the contract and the data of the kinds
// the default content uses. The movement itself arrives with the enemy movement code.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/types/Object.h"

#include <memory>
#include <string>

namespace Brimrock::Skills {

class IMovementSkill : public Engine::Object {
public:
    // The wind-up before a state's action starts (only a ram has one).
    virtual float WindUpTime() const { return 0.0f; }
};

using MovementSkillPtr = std::shared_ptr<IMovementSkill>;

// Turns in place toward the hero.
class StayStillMovementSkill : public IMovementSkill {
public:
    bool needRotationToTheHero = true;
    float rotationSpeed = 0.1f; // interpolation factor per physics step
    BRIM_FIELDS(needRotationToTheHero, rotationSpeed)
};

// Walks to the target on the navigation mesh.
class NavMeshWalkMovementSkill : public IMovementSkill {
public:
    bool needRotationToTheHero = true;
    float angularSpeed = 100.0f; // degrees per second for the agent
    bool customAcceleration = false;
    float acceleration = 8.0f;
    BRIM_FIELDS(needRotationToTheHero, angularSpeed, customAcceleration, acceleration)
};

// Winds up, then charges in a straight line past the target.
class RamMovementSkill : public IMovementSkill {
public:
    float WindUpTime() const override { return windUpAnimTime; }

    float ramSpeed = 6.0f;
    float windUpAnimTime = 0.0f;       // seconds
    float targetPositionOffset = 0.0f; // how far past the target the charge aims
    bool needRotationToTheHero = true;
    float rotationSpeed = 0.1f;
    std::string indicatorVFX;          // effect id of the charge arrow
    BRIM_FIELDS(ramSpeed, windUpAnimTime, targetPositionOffset, needRotationToTheHero, rotationSpeed, indicatorVFX)
};

} // namespace Brimrock::Skills
