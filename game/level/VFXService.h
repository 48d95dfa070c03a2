// The effect service the services hub builds with nothing.
// Do-nothing stand-in until the level code arrives.
#pragma once

#include "engine/types/Object.h"
#include "game/level/IVfxService.h"

namespace Brimrock::Level {

class VFXService final : public Engine::Object, public IVfxService {
public:
    VFXService() = default;
};

} // namespace Brimrock::Level
