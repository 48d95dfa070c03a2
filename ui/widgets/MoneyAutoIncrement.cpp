/*
 * Reads the soft currency from the statistics manager and writes it to the money widget on enable
 * and again on start. In showByRun mode the balance held at the level-started event is subtracted
 * first.
 */
#include "ui/widgets/MoneyAutoIncrement.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "framework/startup/Services.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::MoneyAutoIncrement;
BRIM_COMPONENT(MoneyAutoIncrement, "Brimrock.Ui")

namespace Brimrock::Ui {

int MoneyAutoIncrement::SoftCurrency() const { return statisticsManager ? statisticsManager->SoftCurrency() : 0; }

void MoneyAutoIncrement::OnEnable()
{
    // The first enable comes before Start, so the manager is fetched here too; later enables reuse
    // it.
    if (!statisticsManager) statisticsManager = Modules::General::Services::StatisticsManager();
    ShowSoftCurrency();
}

void MoneyAutoIncrement::Start()
{
    statisticsManager = Modules::General::Services::StatisticsManager();
    eventsService = Services::ServicesHub::Instance().EventsService();
    if (showByRun && eventsService) {
        Engine::AddTo(eventsService->LevelEvents().LevelStarted()->Subscribe(
                          [this](Level::LevelController*) { startLevelMoney = SoftCurrency(); }),
                      GetGameObject());
    }
    ShowSoftCurrency();
}

void MoneyAutoIncrement::ShowSoftCurrency()
{
    // A balance of 120 at level start and 150 now shows 30. Until the level-started event arrives
    // startLevelMoney is 0, so the whole balance is shown.
    const int value = showByRun ? SoftCurrency() - startLevelMoney : SoftCurrency();
    if (MoneyWidget* widget = moneyWidget.Get()) widget->SetMoneyCount(value);
}

} // namespace Brimrock::Ui
