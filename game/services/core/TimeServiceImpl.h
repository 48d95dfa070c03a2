// The time service of the services hub; no state of its own.
#pragma once

#include "engine/core/Time.h"
#include "engine/types/Object.h"
#include "game/services/core/ITimeService.h"

namespace Brimrock::Services {

// Passes everything to the engine's static clock, so a scale or step set through one instance
// holds for all code that reads that clock.
class TimeServiceImpl final : public Engine::Object, public ITimeService {
public:
    float TimeScale() const override { return Engine::Time::TimeScale(); }
    void SetTimeScale(float value) override { Engine::Time::SetTimeScale(value); }
    float FixedDeltaTime() const override { return Engine::Time::FixedDeltaTime(); }
    void SetFixedDeltaTime(float value) override { Engine::Time::SetFixedDeltaTime(value); }
    float DeltaTime() const override { return Engine::Time::DeltaTime(); }
    // Follows the time scale: at a scale of 0.5, ten real seconds add five.
    float GameTime() const override { return Engine::Time::ScaledTime(); }
};

} // namespace Brimrock::Services
