// What the analytics manager starts: its back-ends, in the order it gives them events.
// The game makes it at start-up and registers it in Services (least record: the back-ends
// themselves and the rest of the configuration come with the analytics module).
#pragma once

#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <vector>

namespace Modules::Analytics {

class AnalyticsManagerSettings final : public Engine::Object, public General::IAnalyticsManagerSettings {
public:
    explicit AnalyticsManagerSettings(std::vector<std::shared_ptr<General::IInitializable>> services = {})
        : services_(std::move(services))
    {
    }

    const std::vector<std::shared_ptr<General::IInitializable>>& Services() const { return services_; }

private:
    std::vector<std::shared_ptr<General::IInitializable>> services_;
};

} // namespace Modules::Analytics
