// The marker of a shield ability's object: a projectile that meets it ends with its
// destroy effect and damages nothing. The shield's own behaviour arrives with the
// abilities.
#pragma once

#include "engine/core/Component.h"

namespace Brimrock::Combat {

class ShieldGuard final : public Engine::MonoBehaviour {
};

} // namespace Brimrock::Combat
