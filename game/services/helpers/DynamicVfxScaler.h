// Sets an effect object's size; the grenade projectile grows its blast effect with it
// every physics step.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace Brimrock::Helpers {

class DynamicVfxScaler final : public Engine::MonoBehaviour {
public:
    // The object's local scale becomes sizeVector.
    void SetSize(const Engine::Vector3& sizeVector);
};

} // namespace Brimrock::Helpers
