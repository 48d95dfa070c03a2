/*
 * Keeps a running coin total in the money widget itself: Start zeroes it and subscribes, loot
 * events read the widget's count and write back the sum, and a level start zeroes it again.
 */
#include "ui/widgets/hud/MoneyLoot.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "game/services/data/Loot.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::MoneyLoot;
BRIM_COMPONENT(MoneyLoot, "Brimrock.Ui")

namespace Brimrock::Ui {

void MoneyLoot::Awake() { eventsService = Services::ServicesHub::Instance().EventsService(); }

void MoneyLoot::SetCount(int value)
{
    if (MoneyWidget* widget = moneyWidget.Get()) widget->SetMoneyCount(value);
}

void MoneyLoot::Start()
{
    // Comes before the service check, so the widget reads 0 even without events.
    SetCount(0);
    if (!eventsService) return;
    auto& level = eventsService->LevelEvents();
    Engine::AddTo(level.LootCollected()->Subscribe([this](const Data::ILoot* loot) {
                      MoneyWidget* widget = moneyWidget.Get();
                      // With 12 shown, a loot of 5 coins gives 17.
                      if (loot && widget) widget->SetMoneyCount(widget->MoneyCount() + loot->Coins());
                  }),
                  GetGameObject());
    Engine::AddTo(level.LevelStarted()->Subscribe([this](Level::LevelController*) { SetCount(0); }), GetGameObject());
}

} // namespace Brimrock::Ui
