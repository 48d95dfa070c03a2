// Marks the root of an enemy whose record is a boss record; it holds and does nothing.
#pragma once

#include "engine/core/Component.h"

namespace Brimrock::Character::EnemyBehaviour {

class Boss final : public Engine::MonoBehaviour {};

} // namespace Brimrock::Character::EnemyBehaviour
