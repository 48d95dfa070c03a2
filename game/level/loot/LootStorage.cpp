/*
 * Binds a level's coin count to the event service. Awake fetches the services, Start subscribes,
 * and from then on the level's events drive the count through zeroing, adding and paying out.
 */
#include "game/level/loot/LootStorage.h"

#include "engine/content/Serialization.h"
#include "engine/math/Mathf.h"
#include "engine/rx/AddTo.h"
#include "framework/startup/Services.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Level {

void LootStorage::Awake()
{
    eventsService_ = Services::ServicesHub::Instance().EventsService();
    statisticsManager_ = Modules::General::Services::StatisticsManager();
}

void LootStorage::Start()
{
    auto& level = eventsService_->LevelEvents();
    // The lambdas hold a raw this, so AddTo ties each subscription to the component.
    Engine::AddTo(level.LevelStarted()->Subscribe([this](LevelController*) { coins_ = 0; }), this);
    Engine::AddTo(level.LootCollected()->Subscribe([this](const Data::ILoot* loot) { CollectLoot(loot); }), this);
    Engine::AddTo(level.LevelFinished()->Subscribe([this](const std::shared_ptr<LevelCompleteData>&) { Give(); }), this);
}

void LootStorage::CollectLoot(const Data::ILoot* loot)
{
    // Sums saturate: they end in the saved soft currency, which must never wrap.
    if (loot) coins_ = Engine::Mathf::SaturateToInt(static_cast<double>(coins_) + loot->Coins());
}

void LootStorage::Give()
{
    // The statistics manager may be null, and then the count is left unpaid.
    if (!statisticsManager_) return;
    // Widening to double before the addition keeps the sum itself from overflowing int; clamping
    // comes last.
    statisticsManager_->SetSoftCurrency(
        Engine::Mathf::SaturateToInt(static_cast<double>(statisticsManager_->SoftCurrency()) + coins_));
}

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::LootStorage, "Brimrock.Level")
