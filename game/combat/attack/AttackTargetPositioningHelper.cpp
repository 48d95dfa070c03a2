/*
 * Works out where an attack should aim, in two steps that can be used apart. The prediction starts
 * from the target's centre, or from a random point in its hit collider when characters can be
 * pierced, and leads it by the target's velocity. The clamp then pulls a point back into a room
 * rectangle along the line from an earlier position. Nothing is stored between calls, but the
 * random point differs from call to call.
 */
#include "game/combat/attack/AttackTargetPositioningHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IMovementController.h"
#include "game/characters/ISkinHandler.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/helpers/VectorMathHelper.h"

#include <algorithm>

namespace Brimrock::Helpers {

Engine::Vector3 AttackTargetPositioningHelper::GetPredictedPosition(
    const Engine::Vector3& startPoint, Engine::Transform* target, const Data::CharacterInfo* info,
    const std::vector<Skills::BulletPierceTargetType>* pierceableTypes)
{
    if (!target) return Engine::Vector3::zero;
    Character::ICharacterManager* m = target->GetGameObject()->GetComponent<Character::ICharacterManager>();
    Character::ISkinHandler* skin = m ? m->SkinHandler() : nullptr;
    Engine::Transform* centre = skin ? skin->CharacterCenter() : nullptr;
    Engine::Vector3 pos = centre ? centre->Position() : target->Position();
    // Without a hit collider the centre chosen above stays; without a record the offsets are zero,
    // so the whole collider box is used.
    if (m && pierceableTypes &&
        std::find(pierceableTypes->begin(), pierceableTypes->end(), Skills::BulletPierceTargetType::Character) !=
            pierceableTypes->end()) {
        auto record = m->CharacterInfo();
        if (Engine::Collider* collider = skin ? skin->HitCollider() : nullptr)
            pos = Combat::AttackPositionRandomizer::GetRandomizedPosition(
                collider, record ? record->ColliderOffsets() : Engine::Vector3::zero);
    }
    if (!m) return pos;
    Character::IMovementController* mover = m->MovementController();
    const Engine::Vector3 velocity = mover ? mover->MovementSpeed() : Engine::Vector3::zero;
    const Engine::Vector3 predicted = pos + velocity * (info ? info->AttackPredictionCoeff() : 0.0f);
    // Drops a lead that swings the aim too far round: with the start at z 0, the target at z 2 and
    // a lead of -3, the predicted point is at z -1, the dot is -1 and the unled position is
    // returned.
    const float turn = Engine::Vector3::Dot((predicted - startPoint).Normalized(), (pos - startPoint).Normalized());
    return turn > 0.1f ? predicted : pos;
}

Engine::Vector3 AttackTargetPositioningHelper::ClampPosition(Engine::Vector3 previousPosition,
                                                             const Engine::Vector3& newPosition,
                                                             const Engine::Rect& rect, float checkRadius)
{
    const float inset = 2.0f * checkRadius;
    const float minX = rect.XMin() + inset, minY = rect.YMin() + inset;
    const float maxX = rect.XMax() - inset, maxY = rect.YMax() - inset;
    if (minX > maxX || minY > maxY) return newPosition; // a room too narrow for the inset
    // The box is flat: its y axis carries world z, as in the Vector2 values below.
    const Engine::Bounds box({(minX + maxX) / 2.0f, (minY + maxY) / 2.0f, 0.0f}, {maxX - minX, maxY - minY, 0.0f});
    const Engine::Vector2 previous{previousPosition.x, previousPosition.z};
    // The line must start inside the box so that its first crossing is the way out; only the local
    // copy is moved.
    if (!VectorMathHelper::IsPointInsideBox(previous, box)) {
        previousPosition.x = std::clamp(previous.x, minX, maxX);
        previousPosition.z = std::clamp(previous.y, minY, maxY);
    }
    const Engine::Vector2 next{newPosition.x, newPosition.z};
    if (VectorMathHelper::IsPointInsideBox(next, box)) return newPosition;
    // In a box from 1 to 9, going from (5, 5) to (5, 12) gives (5, 9); the height stays that of
    // newPosition.
    const auto crossing =
        VectorMathHelper::GetFirstVectorIntersectionWithBounds({previousPosition.x, previousPosition.z}, next, box);
    if (!crossing) return newPosition;
    return {crossing->x, newPosition.y, crossing->y};
}

} // namespace Brimrock::Helpers

namespace Brimrock::Combat {

Engine::Vector3 AttackPositionRandomizer::GetRandomizedPosition(const Engine::Collider* collider,
                                                                const Engine::Vector3& offset)
{
    if (!collider) return Engine::Vector3::zero;
    const Engine::Bounds b = collider->GetBounds();
    const Engine::Vector3 size = b.Size();
    // offset.x trims both sides in x and z, offset.y the top and offset.z the bottom: height 2
    // with 0.2 and 0.6 leaves 1.2, its centre raised by 0.2.
    const Engine::Vector3 area{size.x - 2.0f * offset.x, size.y - offset.y - offset.z, size.x - 2.0f * offset.x};
    const Engine::Vector3 centre{b.center.x, b.center.y + (offset.z - offset.y) / 2.0f, b.center.z};
    const float x = Engine::Random::Range(-area.x / 2.0f, area.x / 2.0f);
    const float y = Engine::Random::Range(-area.y / 2.0f, area.y / 2.0f);
    const float z = Engine::Random::Range(-area.z / 2.0f, area.z / 2.0f);
    return centre + Engine::Vector3{x, y, z};
}

} // namespace Brimrock::Combat
