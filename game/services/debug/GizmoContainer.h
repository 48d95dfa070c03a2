// A marker component for scene objects that group debug-drawing objects; it has no
// fields and no behaviour.
#pragma once

#include "engine/core/Component.h"

namespace Brimrock::Services::DebugTools {

class GizmoContainer : public Engine::MonoBehaviour {};

} // namespace Brimrock::Services::DebugTools
