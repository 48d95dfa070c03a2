/*
 * Receives analytics events from the bus and passes them on to the analytics modules. Initialize
 * subscribes two handlers, and Dispose ends both subscriptions together. Custom events go to two
 * back-ends unchanged, while common events are logged and then dispatched by type. Start events
 * store the current game time and the matching finish events report the whole seconds since, so a
 * start has to be handled before its finish for the duration to be right.
 */
#include "game/services/analytics/BrimrockAnalyticsService.h"

#include "engine/core/Time.h"
#include "engine/rx/AddTo.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/analytics/AnalyticsServiceTypes.h"

namespace Brimrock::Services::Analytics {

namespace {

// Whole seconds since `since`, cut towards zero.
int ElapsedSeconds(float since) { return static_cast<int>(Engine::Time::ScaledTime() - since); }

} // namespace

void BrimrockAnalyticsService::Initialize()
{
    auto& events = ServicesHub::Instance().EventsService()->AnalyticsEvent();
    // The lambda captures a raw this, so the subscription must not outlive the service; keeping it
    // in disposable lets Dispose end it.
    Engine::AddTo(events.CustomEvent()->Subscribe([this](const std::shared_ptr<CustomEventData>& data) {
        SendCustomEvent(data);
    }),
                  disposable);
    Engine::AddTo(events.CommonEvent()->Subscribe([this](const std::shared_ptr<CommonEventData>& data) {
        SendCommonEvent(data);
    }),
                  disposable);
}

void BrimrockAnalyticsService::Dispose() { disposable.Dispose(); }

void BrimrockAnalyticsService::SendCustomEvent(const std::shared_ptr<CustomEventData>& data)
{
    if (!data) return;
    auto manager = Modules::General::Services::AnalyticsManager();
    // With no analytics manager available the event is dropped, not queued.
    if (!manager) return;
    manager->SendEvent(Modules::Analytics::AnalyticsServiceTypes::Firebase(), data->EventName(), data->Parameters());
    manager->SendEvent(Modules::Analytics::AnalyticsServiceTypes::Amplitude(), data->EventName(), data->Parameters());
}

void BrimrockAnalyticsService::SendCommonEvent(const std::shared_ptr<CommonEventData>& data)
{
    if (!data) return;
    Corvel::CustomDebug::Log(data->ToString());
    switch (data->CommonEventType()) {
    case CommonEventType::LevelStart: SendLevelStart(*data); break;
    case CommonEventType::LevelFinish: SendLevelFinish(*data); break;
    case CommonEventType::SubLevelStart: SendSubLevelStart(*data); break;
    case CommonEventType::SubLevelFinish: SendSubLevelFinish(*data); break;
    default: break;
    }
}

void BrimrockAnalyticsService::SendLevelStart(const CommonEventData& data)
{
    // One start time is kept, so a second start before a finish restarts the measurement. Started
    // at 12.5 and finished at 75.25, a level reports 62 seconds.
    levelStartTime = Engine::Time::ScaledTime();
    Modules::Analytics::CommonEvents::SendLevelStart(data.CurrentAbsoluteLevel());
}

void BrimrockAnalyticsService::SendLevelFinish(const CommonEventData& data)
{
    Modules::Analytics::CommonEvents::SendLevelFinish(data.CurrentAbsoluteLevel(), ElapsedSeconds(levelStartTime),
                                                      data.LevelResult());
}

void BrimrockAnalyticsService::SendSubLevelStart(const CommonEventData& data)
{
    subLevelStartTime = Engine::Time::ScaledTime();
    // The payload's room index counts from 0 and the report from 1: room 0 goes out as 1.
    Modules::Analytics::CommonEvents::SendSubLevelStart(data.CurrentAbsoluteLevel(), data.SubLevelIndex() + 1);
}

void BrimrockAnalyticsService::SendSubLevelFinish(const CommonEventData& data)
{
    Modules::Analytics::CommonEvents::SendSubLevelFinish(data.CurrentAbsoluteLevel(), data.SubLevelIndex() + 1,
                                                         ElapsedSeconds(subLevelStartTime), data.LevelResult());
}

} // namespace Brimrock::Services::Analytics

using Brimrock::Services::Analytics::BrimrockAnalyticsService;
BRIM_TYPE(BrimrockAnalyticsService, "Brimrock.Services.Analytics")
