// The process-wide count of seconds without a touch, advanced every frame, that drives
// the inactivity interstitial once the ad manager arms it. It exists only after something
// asks for its instance.
#pragma once

#include "engine/core/Signal.h"
#include "framework/common/SingletonComponent.h"

#include <functional>

namespace Modules::Advertising {

class InactivityTimer final : public Corvel::SingletonComponent<InactivityTimer> {
public:
    // Seconds of scaled time since the primary pointer was last pressed.
    float InactivityTime() const { return inactivityTime_; }
    void ResetInactivityTimer() { inactivityTime_ = 0.0f; }
    // Raised each frame the count grew.
    Engine::Signal<>& OnUpdateInactivityTimer() { return onUpdateInactivityTimer_; }
    // While set and answering false, the count neither grows nor raises (it is not reset).
    void SetUpdateTimerCondition(std::function<bool()> condition) { updateTimerCondition_ = std::move(condition); }

    // While a touch is down or the left mouse button is held, the count stays 0 and nothing
    // is raised.
    void Update() override;

private:
    Engine::Signal<> onUpdateInactivityTimer_;
    float inactivityTime_ = 0.0f;
    std::function<bool()> updateTimerCondition_;
};

} // namespace Modules::Advertising
