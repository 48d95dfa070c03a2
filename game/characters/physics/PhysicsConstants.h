// Numbers the characters' physics is built on.
#pragma once

#include "engine/physics/Rigidbody.h"

namespace Brimrock::Character {

struct PhysicsConstants {
    // A living character below this height has fallen off the world and is put back.
    static constexpr float MinimumCharacterY = -5.0f;
    // A walking character's body never tips over.
    static constexpr Engine::RigidbodyConstraints FrozenRotation = Engine::RigidbodyConstraints::FreezeRotation;
};

} // namespace Brimrock::Character
