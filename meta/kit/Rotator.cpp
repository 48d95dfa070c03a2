/*
 * Turns the object a little on each update, scaling speed by elapsed game time.
 */
#include "meta/kit/Rotator.h"

#include "engine/content/Serialization.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Modules::Quillon {

// At 90 degrees per second, a 0.02 s step turns 1.8 degrees.
void Rotator::Update() { GetTransform()->Rotate(speed * Engine::Time::DeltaTime(), Engine::Space::Self); }

BRIM_COMPONENT(Rotator, "Modules.Quillon")

} // namespace Modules::Quillon
