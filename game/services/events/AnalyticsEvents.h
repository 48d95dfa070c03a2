// The analytics family of the game event bus: level and room milestones (common events)
// and named events with text parameters (custom events), both heard by the game's
// analytics service. Delivery follows EventKinds.h.
#pragma once

#include "game/services/events/EventKinds.h"

#include <memory>

namespace Brimrock::Services::Analytics {
class CommonEventData;
class CustomEventData;
} // namespace Brimrock::Services::Analytics

namespace Brimrock::Services::Events {

class AnalyticsEvent {
public:
    AnalyticsEvent() = default;
    AnalyticsEvent(const AnalyticsEvent&) = delete;
    AnalyticsEvent& operator=(const AnalyticsEvent&) = delete;

    const Engine::ObservablePtr<std::shared_ptr<Analytics::CommonEventData>>& CommonEvent() const
    {
        return commonEvent_.Observable();
    }
    const Engine::ObservablePtr<std::shared_ptr<Analytics::CustomEventData>>& CustomEvent() const
    {
        return customEvent_.Observable();
    }

    void SendCommonEvent(const std::shared_ptr<Analytics::CommonEventData>& data) const { commonEvent_.Publish(data); }
    void SendCustomAnalyticsEvent(const std::shared_ptr<Analytics::CustomEventData>& data) const
    {
        customEvent_.Publish(data);
    }

private:
    EventStream<std::shared_ptr<Analytics::CommonEventData>> commonEvent_;
    EventStream<std::shared_ptr<Analytics::CustomEventData>> customEvent_;
};

} // namespace Brimrock::Services::Events
