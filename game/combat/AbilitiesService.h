// The ability service the services hub builds with the event bus.
// Do-nothing stand-in until the combat subsystem brings the abilities.
#pragma once

#include "engine/types/Object.h"
#include "game/combat/IAbilitiesService.h"
#include "game/services/events/IEventsService.h"

#include <memory>

namespace Brimrock::Combat {

class AbilitiesService final : public Engine::Object, public IAbilitiesService {
public:
    explicit AbilitiesService(std::shared_ptr<Services::Events::IEventsService> eventsService)
        : eventsService_(std::move(eventsService))
    {
    }

private:
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
};

} // namespace Brimrock::Combat
