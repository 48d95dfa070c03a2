/*
 * Writes a vector straight into its object's local scale, so a call replaces the previous size
 * rather than multiplying it.
 */
#include "game/services/helpers/DynamicVfxScaler.h"

#include "engine/content/Serialization.h"
#include "engine/core/Transform.h"

namespace Brimrock::Helpers {

void DynamicVfxScaler::SetSize(const Engine::Vector3& sizeVector) { GetTransform()->SetLocalScale(sizeVector); }

} // namespace Brimrock::Helpers

BRIM_COMPONENT(Brimrock::Helpers::DynamicVfxScaler, "Brimrock.Helpers")
