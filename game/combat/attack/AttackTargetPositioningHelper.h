// The aim helpers of the attack controllers: where to shoot at a target (its predicted
// position), how to keep an aim point inside the room, and a random point inside a body.
#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "game/combat/records/AttackSkills.h"

#include <memory>
#include <vector>

namespace Engine {
class Collider;
class Transform;
} // namespace Engine
namespace Brimrock::Data {
class CharacterInfo;
}

namespace Brimrock::Helpers {

class AttackTargetPositioningHelper {
public:
    AttackTargetPositioningHelper() = delete;

    // The aim point for an attacker at `startPoint` with record `info` (its prediction
    // coefficient) shooting at `target`: the target character's centre, a random point of
    // its body when the shot may stick into characters, moved along the target's velocity;
    // a prediction that turns the shot by more than about 84.3 degrees is dropped.
    static Engine::Vector3 GetPredictedPosition(const Engine::Vector3& startPoint, Engine::Transform* target,
                                                const Data::CharacterInfo* info,
                                                const std::vector<Skills::BulletPierceTargetType>* pierceableTypes);
    // `newPosition` kept inside `rect` (x and y are world x and z) inset by twice
    // `checkRadius`: a point outside is pulled back onto the border along the line from
    // `previousPosition`. An empty inset box, or a line that crosses no edge, leaves the
    // point as it is.
    static Engine::Vector3 ClampPosition(Engine::Vector3 previousPosition, const Engine::Vector3& newPosition,
                                         const Engine::Rect& rect, float checkRadius);
};

} // namespace Brimrock::Helpers

namespace Brimrock::Combat {

class AttackPositionRandomizer {
public:
    AttackPositionRandomizer() = delete;

    // A random point inside the collider's world bounds, inset by offset.x on each side,
    // offset.y from the top and offset.z from the bottom.
    static Engine::Vector3 GetRandomizedPosition(const Engine::Collider* collider, const Engine::Vector3& offset);
};

} // namespace Brimrock::Combat
