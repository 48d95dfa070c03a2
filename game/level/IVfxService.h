// Pooled visual effects played by id under a parent, and stopped.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstddef>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
class Transform;
} // namespace Engine

namespace Brimrock::Level {

class IVfxService {
public:
    // The effects one parent shows at once at a busy moment of a fight (a character's hits,
    // slashes and buffs); a parent makes room for that many before its first effect, so
    // that its list of children does not grow at each new peak.
    static constexpr std::size_t EffectsAtOnce = 16;

    virtual ~IVfxService() = default;

    // In slot order.
    // With `play`: a pooled copy of the effect under `parent` (none: no parent, world pose
    // not kept), at the given world rotation (else identity) and world position (else the
    // given local position, else zero), with the given local scale, its lifetime regulator
    // started (it gives the copy back when the lifetime ends) and its first particle system
    // playing; returned. Without `play`: the pooled copies of the effect under `parent` go
    // back (all of them with `checkAll`, else the first), nullptr is returned, and a stop
    // without a parent does nothing. An empty or unknown id does nothing and returns
    // nullptr (an unknown id logs one warning). `duration` is not used: an effect ends
    // through its regulator or a stop.
    virtual Engine::GameObject* PlayVFX(const std::string& id, Engine::Transform* parent,
                                        std::optional<Engine::Vector3> position = std::nullopt,
                                        std::optional<Engine::Quaternion> rotation = std::nullopt,
                                        std::optional<float> duration = std::nullopt, bool play = true,
                                        bool checkAll = true, std::optional<Engine::Vector3> localPosition = std::nullopt,
                                        std::optional<Engine::Vector3> localScale = std::nullopt) = 0;
    // PlayVFX without play, every copy: the effect's copies under `parent` go back to the pool.
    virtual void StopVfx(const std::string& id, Engine::Transform* parent) = 0;
};

} // namespace Brimrock::Level
