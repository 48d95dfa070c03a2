// Numbers the characters' physics is built on.
#pragma once

#include "engine/physics/Rigidbody.h"

namespace Brimrock::Character {

struct PhysicsConstants {
    // A living character below this height has fallen off the world and is put back.
    static constexpr float MinimumCharacterY = -5.0f;
    // A walking character's body never tips over.
    static constexpr Engine::RigidbodyConstraints FrozenRotation = Engine::RigidbodyConstraints::FreezeRotation;
    // The constraints a body goes back to after a push: rotation frozen about all axes.
    static constexpr Engine::RigidbodyConstraints DefaultRigidbodyConstraints = FrozenRotation;
    // The same, with the height frozen as well.
    static constexpr Engine::RigidbodyConstraints RigidbodyConstraintsFreezeY =
        FrozenRotation | Engine::RigidbodyConstraints::FreezePositionY;
};

} // namespace Brimrock::Character
