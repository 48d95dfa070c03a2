// The game's analytics service: it listens to the analytics family of the event bus,
// turns common events (level and room starts and finishes) into the shared level
// vocabulary with the durations it measures itself, and forwards custom events to the
// Firebase and Amplitude back-ends.
//
// Made, initialised and disposed by the main scene's injection context; events raised
// while it is not subscribed are not forwarded.
#pragma once

#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/types/Object.h"
#include "game/services/analytics/AnalyticsEventData.h"

#include <memory>

namespace Brimrock::Services::Analytics {

class BrimrockAnalyticsService final : public Engine::Object, public Engine::IInitializable, public Engine::IDisposable {
public:
    BrimrockAnalyticsService() = default;

    // Subscribes to the custom and the common events of the hub's event bus.
    void Initialize() override;
    // Ends both subscriptions.
    void Dispose() override;

    // Typed sends of the event, first to the Firebase back-end, then to the Amplitude one.
    void SendCustomEvent(const std::shared_ptr<CustomEventData>& data);
    // Logs the event's text form, then handles it by its type (None sends nothing).
    void SendCommonEvent(const std::shared_ptr<CommonEventData>& data);

    void SendLevelStart(const CommonEventData& data);
    void SendLevelFinish(const CommonEventData& data);
    void SendSubLevelStart(const CommonEventData& data);
    void SendSubLevelFinish(const CommonEventData& data);

    // Game time (scaled seconds since start) of the last level and room start; 0 until
    // the first, so a finish without a start measures from the start of the game.
    float LevelStartTime() const { return levelStartTime; }
    float SubLevelStartTime() const { return subLevelStartTime; }

private:
    Engine::CompositeDisposable disposable;
    float levelStartTime = 0.0f;
    float subLevelStartTime = 0.0f;
};

} // namespace Brimrock::Services::Analytics
