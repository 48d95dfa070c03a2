// The coins collected in this run, on a money widget: each collected loot adds its
// coins to the count the widget shows; a level start shows 0.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "ui/widgets/MoneyWidget.h"

#include <memory>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class MoneyLoot : public Engine::MonoBehaviour {
public:
    Engine::Handle<MoneyWidget> moneyWidget;

    BRIM_FIELDS(moneyWidget)

    void Awake() override;
    void Start() override;

private:
    void SetCount(int value);

    std::shared_ptr<Services::Events::IEventsService> eventsService;
};

} // namespace Brimrock::Ui
