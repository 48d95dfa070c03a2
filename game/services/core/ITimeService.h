// The game's time front: time scale, physics step, frame delta and game time, straight
// from the engine clock.
#pragma once

namespace Brimrock::Services {

class ITimeService {
public:
    virtual ~ITimeService() = default;

    virtual float TimeScale() const = 0;
    virtual void SetTimeScale(float value) = 0;
    // Seconds of one physics step.
    virtual float FixedDeltaTime() const = 0;
    virtual void SetFixedDeltaTime(float value) = 0;
    // The last frame's scaled duration in seconds.
    virtual float DeltaTime() const = 0;
    // Scaled seconds since the application started.
    virtual float GameTime() const = 0;
};

} // namespace Brimrock::Services
