// An outline drawn around the characters that a camera sees, switched by its enabled flag.
// It sits among a camera's objects; the headless renderer draws no outline, so here the
// component is its switch only.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class OutlineEffect : public Behaviour {
};

} // namespace Engine
