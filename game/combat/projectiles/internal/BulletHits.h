// What the projectile kinds share about what they hit: which layers are characters', and
// the character a collider belongs to.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/characters/ICharacterManager.h"
#include "game/services/events/HitRecords.h"
#include "game/services/physics/LayerManager.h"

namespace Brimrock::Combat::internal {

inline bool IsCharacterLayer(int layer)
{
    return layer == Services::LayerManager::PlayerLayer() || layer == Services::LayerManager::EnemyLayer();
}

// The manager on the collider's parent or above (a character's colliders hang under its root).
inline Character::ICharacterManager* CharacterOf(const Engine::Collider* collider)
{
    if (!collider) return nullptr;
    Engine::Transform* parent = collider->GetTransform()->Parent();
    return parent ? parent->GetGameObject()->GetComponentInParent<Character::ICharacterManager>(true) : nullptr;
}

// One hit of a projectile as the character family carries it, in a record reused once
// nobody holds it.
inline Services::Events::CharacterDamagedInfoPtr MakeHit(Character::ICharacterManager* sender,
                                                          Character::ICharacterManager* target, int damage,
                                                          bool isCritical, const Engine::Vector3& force,
                                                          Character::PushParametersPtr push,
                                                          Engine::GameObject* damageObject, bool isImpaled = false)
{
    return Services::Events::HitRecords::Make(
        dynamic_cast<Engine::Object*>(sender), target, damage, isCritical, force, std::move(push), damageObject,
        Services::Events::DamageType::None, isImpaled);
}

} // namespace Brimrock::Combat::internal
