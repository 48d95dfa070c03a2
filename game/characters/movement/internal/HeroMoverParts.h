// What both hero movers (the navigation-mesh one and the rigid-body one) do alike: the
// rigid body they add to the hero's root, and the speed at which they turn the hero.
#pragma once

namespace Engine {
class GameObject;
class Rigidbody;
} // namespace Engine
namespace Brimrock::Data {
class CharacterInfo;
class HeroInfo;
} // namespace Brimrock::Data
namespace Brimrock::Ua {
class IUaService;
}

namespace Brimrock::Character::HeroMoverParts {

// The root's rigid body (added when missing), rotation frozen on all axes, with drag,
// angular drag and mass from the record when there is one.
Engine::Rigidbody* AddBody(Engine::GameObject* root, const Data::CharacterInfo* info);

// Degrees per second: the developer's special rotation speed when it is switched on, else
// the record's aimingRotationSpeed (0 without a hero record).
float RotationSpeed(Ua::IUaService* ua, const Data::HeroInfo* info);

} // namespace Brimrock::Character::HeroMoverParts
