// The older location chooser: level buttons that set the current level directly, a
// battle button that only shows the deck-size notice while it is disabled, and the list
// of a location's enemy types. Laid out in the editor only; nothing opens them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/core/UiView.h"
#include "ui/widgets/ButtonsToggleGroup.h"
#include "ui/widgets/hud/CardsCountNotification.h"

#include <memory>
#include <vector>

namespace Brimrock::Data {
class Location;
}

namespace Brimrock::Ui {

class LocationsScreen : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Button> battleButton;
    Engine::Handle<CardsCountNotification> cardsCountNotification;
    BRIM_FIELDS(battleButton, cardsCountNotification)

    void Awake() override;
    void OnDestroy() override;
    // The notice while the battle button is disabled; nothing otherwise.
    void BattleButtonClick();

private:
    void CheckDeck();
    Engine::DisposablePtr deckChanged;
};

class LocationSelect : public Engine::MonoBehaviour {
public:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Button i stands for level i.
    const std::vector<Engine::Handle<Engine::Button>>& Buttons() const { return buttons; }

private:
    void OnButtonClick(int level);

    Engine::Handle<ButtonsToggleGroup> toggleGroup;
    std::vector<Engine::Handle<Engine::Button>> buttons;
};

class LocationInfoItem : public Pellik::UiView {
public:
    Engine::Handle<Engine::Text> itemName;
    Engine::Handle<Engine::Image> itemIcon;
    BRIM_FIELDS(itemName, itemIcon)
};

class LocationInfoBox : public Engine::MonoBehaviour {
public:
    Engine::Handle<LocationInfoItem> itemTemplate;
    Engine::Handle<Engine::VerticalLayoutGroup> group;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    BRIM_FIELDS(itemTemplate, group, canvasGroup)

    // Shows the location's enemy types, reusing the rows, then refreshes the layout.
    void OnLocationSelected(const std::shared_ptr<Data::Location>& location);
    const std::vector<Engine::Handle<LocationInfoItem>>& Items() const { return items; }

    void LateUpdate() override;

private:
    std::vector<Engine::Handle<LocationInfoItem>> items;
    bool refreshPending = false;
};

} // namespace Brimrock::Ui
