// The player family of the game event bus: deck changes and the location chosen on the
// map. Delivery follows EventKinds.h.
#pragma once

#include "engine/rx/Unit.h"
#include "game/services/events/EventKinds.h"

#include <memory>

namespace Brimrock::Data {
class Location;
}

namespace Brimrock::Services::Events {

class PlayerEvents {
public:
    PlayerEvents() = default;
    PlayerEvents(const PlayerEvents&) = delete;
    PlayerEvents& operator=(const PlayerEvents&) = delete;

    const Engine::ObservablePtr<Engine::Unit>& OnDeckChanged() const { return deckChanged_.Observable(); }
    const Engine::ObservablePtr<std::shared_ptr<Data::Location>>& OnLocationSelected() const
    {
        return locationSelected_.Observable();
    }

    void DeckChanged() const { deckChanged_.Publish(Engine::Unit::Default); }
    void LocationSelected(const std::shared_ptr<Data::Location>& location) const { locationSelected_.Publish(location); }

private:
    EventStream<Engine::Unit> deckChanged_;
    EventStream<std::shared_ptr<Data::Location>> locationSelected_;
};

} // namespace Brimrock::Services::Events
