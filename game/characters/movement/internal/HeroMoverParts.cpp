/*
 * Prepares a hero's rigid body and picks its turning speed, as free functions that keep no state
 * between calls.
 */
#include "game/characters/movement/internal/HeroMoverParts.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/physics/PhysicsConstants.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/dev/IUaService.h"

namespace Brimrock::Character::HeroMoverParts {

Engine::Rigidbody* AddBody(Engine::GameObject* root, const Data::CharacterInfo* info)
{
    // A body already on the root is reused, so calling this again only rewrites its settings.
    auto* body = root->GetOrAddComponent<Engine::Rigidbody>();
    body->SetConstraints(PhysicsConstants::FrozenRotation);
    // Without a record the body keeps the drag and mass it already has.
    if (info) {
        body->SetDrag(info->RbDrag());
        body->SetAngularDrag(info->RbAngularDrag());
        body->SetMass(info->RbMass());
    }
    return body;
}

float RotationSpeed(Ua::IUaService* ua, const Data::HeroInfo* info)
{
    if (ua && ua->Cheats().IsChangeRotationSpeed()) return ua->Cheats().SpecialRotationSpeed();
    return info ? info->aimingRotationSpeed : 0.0f;
}

} // namespace Brimrock::Character::HeroMoverParts
