// Spins its object at a constant rate about its own axes, on game time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"

namespace Modules::Quillon {

class Rotator : public Engine::MonoBehaviour {
public:
    // Degrees per second about the local x, y and z axes.
    Engine::Vector3 speed;
    BRIM_FIELDS(speed)

    void Update() override;
};

} // namespace Modules::Quillon
