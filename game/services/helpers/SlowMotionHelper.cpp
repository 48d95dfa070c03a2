#include "game/services/helpers/SlowMotionHelper.h"

#include "engine/render/LineRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/services/core/ITimeService.h"
#include "game/services/dev/IUaService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Helpers {

namespace {
// Trails keep their points for scaled seconds: under the slowed clock a projectile's trail
// holds more of them, and takes room for that many from the start.
const bool toldTrails = [] {
    Engine::TrailRenderer::SetSlowestTimeScale(SlowMotionHelper::SlowTimeScale);
    return true;
}();
} // namespace

SlowMotionHelper::SlowMotionHelper() : SlowMotionHelper(Services::ServicesHub::Instance().TimeService()) {}

SlowMotionHelper::SlowMotionHelper(std::shared_ptr<Services::ITimeService> service) : timeService(std::move(service)) {}

SlowMotionHelper::~SlowMotionHelper() { Engine::Tweens::Kill(this, false); }

float SlowMotionHelper::NormalTimeScale() { return Services::ServicesHub::Instance().UaService()->UaDebug().TimeScale(); }

void SlowMotionHelper::Run(float setDuration)
{
    // Read once: a change in the developer menu during the effect does not move its end.
    const float normalTimeScale = NormalTimeScale();
    // Both hold only this helper, which owns the service and kills the effect when cleared,
    // so that they fit the tweens' own storage.
    auto getter = [this] { return timeService->TimeScale(); };
    auto setter = [this](float value) { SetTimeScale(value); };

    auto sequence = Engine::Tweens::Sequence();
    sequence->SetId(this);
    sequence->Append(Engine::Tweens::To(getter, setter, SlowTimeScale, 0.6f * setDuration));
    sequence->AppendInterval(HoldSeconds);
    sequence->Append(
        Engine::Tweens::To(getter, setter, normalTimeScale, 0.4f * setDuration)->SetEase(Engine::Ease::InQuint));
}

void SlowMotionHelper::Clear()
{
    // Killed first, or a running tween would overwrite the restored scale.
    Engine::Tweens::Kill(this, false);
    SetTimeScale(NormalTimeScale());
}

void SlowMotionHelper::SetTimeScale(float timeScale)
{
    timeService->SetTimeScale(timeScale);
    // At scale 0.3 the step is 0.006, which keeps 50 physics steps per real second.
    timeService->SetFixedDeltaTime(BaseFixedDeltaTime * timeScale);
}

} // namespace Brimrock::Helpers
