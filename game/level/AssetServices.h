// The asset services the services hub builds with the event bus.
// Do-nothing stand-in until the level code arrives.
#pragma once

#include "engine/types/Object.h"
#include "game/level/IAssetServices.h"
#include "game/services/events/IEventsService.h"

#include <memory>

namespace Brimrock::Level {

class AssetServices final : public Engine::Object, public IAssetServices {
public:
    explicit AssetServices(std::shared_ptr<Services::Events::IEventsService> eventsService)
        : eventsService_(std::move(eventsService))
    {
    }

private:
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
};

} // namespace Brimrock::Level
