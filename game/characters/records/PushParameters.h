// Knock-back settings of a hit, set with the content on projectiles, skills, enemy records
// and attacking obstacles. Shared by every hit that carries them and never changed at run
// time, so holders keep one std::shared_ptr and hand it on.
#pragma once

#include "engine/content/Serialization.h"
#include "engine/core/Reflect.h"
#include "engine/math/AnimationCurve.h"
#include "engine/types/Object.h"

namespace Brimrock::Character {

class PushParameters : public Engine::Object {
public:
    PushParameters() : pushForceCurve(Engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

    bool physicPush = false;               // physical push (true) or a kinematic slide (false)
    float pushForce = 500.0f;              // force of a physical hit push
    float pushUpForce = 250.0f;            // upward force of a physical hit push
    float pushForceVariancePercent = 10.0f; // random spread of both forces, percent
    float pushTiles = 0.0f;                // length of a kinematic push, world units
    float pushTime = 0.0f;                 // duration of a kinematic push, seconds
    float pushRotationMagnitude = 50.0f;   // skin tipping, degrees per second at curve value 1
    Engine::AnimationCurve pushForceCurve; // progress of a kinematic push over normalised time
    float deathPushForce = 2000.0f;
    float forceAddition = 0.0f;            // random +/- addition to the death force
    float deathPushUpForce = 1000.0f;
    float forceUpAddition = 0.0f;
    float deathPushTorque = 300.0f;
    float torqueAddition = 0.0f;
    bool ignoreDeathPushForceY = true;     // flatten the hit direction before a death push
    bool ignoreCharacterMultipliers = false;
    float deathPushMultiplier = 0.8f;      // applied at every death push

    BRIM_FIELDS(physicPush, pushForce, pushUpForce, pushForceVariancePercent, pushTiles, pushTime,
                pushRotationMagnitude, pushForceCurve, deathPushForce, forceAddition, deathPushUpForce,
                forceUpAddition, deathPushTorque, torqueAddition, ignoreDeathPushForceY,
                ignoreCharacterMultipliers, deathPushMultiplier)
};

using PushParametersPtr = std::shared_ptr<PushParameters>;

} // namespace Brimrock::Character
