// The settings component of a projectile template: which behaviour flies it, how it
// collides and bounces, which effect ends it and how long its object lingers. Each pooled
// copy carries its own copy of these values; the kinds that stick, spin or explode read
// the further fields.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/characters/records/PushParameters.h"
#include "game/combat/records/Bullets.h"

#include <string>

namespace Brimrock::Combat {

class BulletData final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Transform> view;          // the visible model child (axe, grenade)
    Data::EBulletType bulletType = Data::EBulletType::Bullet;
    Character::PushParametersPtr pushParameters = std::make_shared<Character::PushParameters>();
    float bulletRadius = 0.4f;                       // of the collision sphere casts
    int maxWalls = 3;                                // ricochets per flight
    bool shouldClampYPos = true;                     // keep the flight horizontal
    std::string projectileDestroyVfx;                // effect id where the flight ends
    Engine::Vector2 pierceDepth;                     // (min, max)
    bool shouldCollideWithEnemies = false;           // carried, not read
    bool shouldRotateWithDirection = false;          // carried, not read
    int piercedPlaces = 2;                           // 0..5
    int maxPiercedEnemies = 5;                       // 0..100
    float pierceDelay = 0.25f;
    float pierceStartShift = 0.5f;
    float pierceShiftPerEnemie = 2.0f;
    float pierceTime = 0.2f;
    float pushMultiplier = 0.2f;
    bool shouldExplode = false;
    float hitDistance = 0.0f;
    bool shouldSkipPushesAllies = false;
    float explodeTimer = 0.0f;
    std::string explodeVfx;
    std::string timerStartVfx;
    std::string placeIndicatorVfx;
    Engine::Vector3 rotateAxis{-1.0f, 0.5f, 0.0f};
    float speedRotate = 700.0f;
    float destroyDelaySeconds = 3.0f;                // from the destroy effect to the return
    Engine::Vector2 penetrationOffsetX{-0.5f, 0.5f};
    Engine::Vector2 penetrationOffsetY{0.0f, 0.5f};
    Engine::Vector2 penetrationOffsetZ{-0.8f, 0.0f};
    Engine::Vector2 penetrationRndAngle{0.0f, 30.0f};
    std::string surfaceHitFx;
    Engine::Vector3 penetrationOffset;
    Engine::Vector3 penetrationDestroyOffset;
    bool useLineRenderer = false;

    BRIM_FIELDS(view, bulletType, pushParameters, bulletRadius, maxWalls, shouldClampYPos, projectileDestroyVfx,
                pierceDepth, shouldCollideWithEnemies, shouldRotateWithDirection, piercedPlaces, maxPiercedEnemies,
                pierceDelay, pierceStartShift, pierceShiftPerEnemie, pierceTime, pushMultiplier, shouldExplode,
                hitDistance, shouldSkipPushesAllies, explodeTimer, explodeVfx, timerStartVfx, placeIndicatorVfx,
                rotateAxis, speedRotate, destroyDelaySeconds, penetrationOffsetX, penetrationOffsetY,
                penetrationOffsetZ, penetrationRndAngle, surfaceHitFx, penetrationOffset, penetrationDestroyOffset,
                useLineRenderer)
};

} // namespace Brimrock::Combat
