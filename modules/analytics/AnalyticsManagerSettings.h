// What the analytics dispatcher starts: its back-ends, in the order they get events, and
// how long it waits for them to report their start. The game makes one at start-up and
// registers it in Services as the IAnalyticsManagerSettings before the queue runs.
#pragma once

#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <vector>

namespace Modules::Analytics {

class AnalyticsManagerSettings final : public Engine::Object, public General::IAnalyticsManagerSettings {
public:
    explicit AnalyticsManagerSettings(std::vector<std::shared_ptr<General::IAnalyticsService>> services = {},
                                      double startTimeoutSeconds = DefaultStartTimeoutSeconds)
        : services_(std::move(services)), startTimeoutSeconds_(startTimeoutSeconds)
    {
    }

    const std::vector<std::shared_ptr<General::IAnalyticsService>>& Services() const override { return services_; }
    // Real seconds; a value that is not positive (or not a number) means the default.
    double StartTimeoutSeconds() const override
    {
        return startTimeoutSeconds_ > 0 ? startTimeoutSeconds_ : DefaultStartTimeoutSeconds;
    }

private:
    std::vector<std::shared_ptr<General::IAnalyticsService>> services_;
    double startTimeoutSeconds_ = DefaultStartTimeoutSeconds;
};

} // namespace Modules::Analytics
