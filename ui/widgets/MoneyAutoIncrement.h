// Shows the player's soft currency on a money widget: all of it, or only what was
// earned since the level started (showByRun). The value is taken when the component is
// enabled or started, not followed afterwards.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "ui/widgets/MoneyWidget.h"

#include <memory>

namespace Modules::General {
class IStatisticsManager;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class MoneyAutoIncrement : public Engine::MonoBehaviour {
public:
    Engine::Handle<MoneyWidget> moneyWidget;
    bool showByRun = false;

    BRIM_FIELDS(moneyWidget, showByRun)

    void OnEnable() override;
    void Start() override;

    int StartLevelMoney() const { return startLevelMoney; }

private:
    void ShowSoftCurrency();
    int SoftCurrency() const;

    std::shared_ptr<Modules::General::IStatisticsManager> statisticsManager;
    std::shared_ptr<Services::Events::IEventsService> eventsService;
    int startLevelMoney = 0;
};

} // namespace Brimrock::Ui
