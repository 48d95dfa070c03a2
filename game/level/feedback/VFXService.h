// The effect service of the services hub: plays the effects of the effect table by id,
// taking their objects from the scene-object pool, and gives them back on a stop. It has
// no state of its own; the pool holds the objects and each effect's lifetime regulator
// times its return.
#pragma once

#include "engine/types/Object.h"
#include "game/level/IVfxService.h"

namespace Brimrock::Level {

class VFXService final : public Engine::Object, public IVfxService {
public:
    VFXService() = default;

    Engine::GameObject* PlayVFX(const std::string& id, Engine::Transform* parent,
                                std::optional<Engine::Vector3> position = std::nullopt,
                                std::optional<Engine::Quaternion> rotation = std::nullopt,
                                std::optional<float> duration = std::nullopt, bool play = true, bool checkAll = true,
                                std::optional<Engine::Vector3> localPosition = std::nullopt,
                                std::optional<Engine::Vector3> localScale = std::nullopt) override;
    void StopVfx(const std::string& id, Engine::Transform* parent) override;
};

} // namespace Brimrock::Level
