// The game's clocks: the engine's frame and physics steps, and the device's UTC time,
// which the chest timers run on. Bound once in the project context.
#pragma once

#include "engine/core/DateTime.h"
#include "engine/types/Object.h"

namespace Brimrock::Flow {

class ITimeProvider {
public:
    virtual ~ITimeProvider() = default;
    // Scaled seconds of this frame.
    virtual float DeltaTime() const = 0;
    // Seconds of a physics step.
    virtual float FixedDeltaTime() const = 0;
    virtual Engine::DateTime GetUtcTime() const = 0;
};

class TimeProviderEngine final : public Engine::Object, public ITimeProvider {
public:
    float DeltaTime() const override;
    float FixedDeltaTime() const override;
    Engine::DateTime GetUtcTime() const override;
};

} // namespace Brimrock::Flow
