// The coins of one level: the storage on the level object counts the coins of the loot
// collected during the level and pays them into the player's soft currency (the
// framework statistics manager's SoftCurrency) on every level-finished event, won or
// lost. Paying does not empty the count. With no statistics manager registered nothing
// is paid.
//
// It starts listening on its first frame, after the level-started event of its own level
// has gone out; a later level start empties the count.
#pragma once

#include "engine/core/Component.h"
#include "game/services/data/Loot.h"

#include <memory>

namespace Modules::General {
class IStatisticsManager;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Level {

class LootStorage final : public Engine::MonoBehaviour {
public:
    int Coins() const { return coins_; }
    void CollectLoot(const Data::ILoot* loot);
    // Adds the coins to the soft currency.
    void Give();
    void ResetStorage() { coins_ = 0; }

    void Awake() override;
    void Start() override;

private:
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Modules::General::IStatisticsManager> statisticsManager_;
    int coins_ = 0;
};

} // namespace Brimrock::Level
