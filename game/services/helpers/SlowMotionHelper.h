// The slow-motion effect of the shotgun ultimate on the game clock: the time scale eases
// down to 0.3, holds, then returns to the developer menu's time scale (1 unless changed
// there), the physics step following it. Owned by the ultimate and as long-lived as it.
#pragma once

#include "engine/types/Object.h"

#include <memory>

namespace Brimrock::Services {
class ITimeService;
}

namespace Brimrock::Helpers {

class SlowMotionHelper final : public Engine::Object {
public:
    // The time scale the effect slows to.
    static constexpr float SlowTimeScale = 0.3f;
    // Seconds the slow time scale holds between the two tweens.
    static constexpr float HoldSeconds = 0.15f;
    // The physics step at time scale 1, seconds.
    static constexpr float BaseFixedDeltaTime = 0.02f;

    // Takes the time service from the services hub.
    SlowMotionHelper();
    explicit SlowMotionHelper(std::shared_ptr<Services::ITimeService> timeService);
    // Kills the running tweens (the setters refer to this object); the clock stays as is.
    ~SlowMotionHelper() override;

    SlowMotionHelper(const SlowMotionHelper&) = delete;
    SlowMotionHelper& operator=(const SlowMotionHelper&) = delete;

    // One sequence with this object as id: down to SlowTimeScale over 0.6 x setDuration
    // with the tween default ease, HoldSeconds still, back to the normal time scale (read
    // now) over 0.4 x setDuration, quintic in. A second Run while one plays adds a
    // second sequence under the same id.
    void Run(float setDuration);
    // Kills this object's tweens without completing them and restores the normal time scale.
    void Clear();
    // Time scale t and physics step BaseFixedDeltaTime x t.
    void SetTimeScale(float timeScale);

private:
    // The developer menu's time scale.
    static float NormalTimeScale();

    std::shared_ptr<Services::ITimeService> timeService;
};

} // namespace Brimrock::Helpers
