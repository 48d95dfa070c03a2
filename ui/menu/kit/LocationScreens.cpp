/*
 * Runs three components that do not call one another but work through shared services and data.
 * LocationsScreen enables the battle button by the size of the deck. LocationSelect ties each
 * child button to a level number, stores the clicked level in the level service and then publishes
 * the current location. LocationInfoBox is given a location, fills reusable rows with its enemy
 * types, and reveals them in the next LateUpdate.
 */
#include "ui/menu/kit/LocationScreens.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/log/Debug.h"
#include "engine/rx/Observable.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/level/ILevelService.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Ui {

namespace {

// Publishes nothing when the location table is absent or empty, so CurrentLocation is asked only
// of a table with entries.
void PublishCurrentLocation()
{
    auto locations = Data::DataHub::Instance().Locations();
    if (!locations || locations->Locations().empty()) return;
    Services::ServicesHub::Instance().EventsService()->PlayerEvents().LocationSelected(locations->CurrentLocation());
}

} // namespace

void LocationsScreen::Awake()
{
    // Nothing publishes a deck change today; the screen still follows one.
    deckChanged = Services::ServicesHub::Instance().EventsService()->PlayerEvents().OnDeckChanged()->Subscribe(
        [this](Engine::Unit) { CheckDeck(); });
    // Sets the button's first state without waiting for a deck change.
    CheckDeck();
}

void LocationsScreen::OnDestroy()
{
    // The subscription captures this object, so it must not outlive it.
    if (deckChanged) deckChanged->Dispose();
}

// A missing squad service counts as an empty deck and missing group data as a minimum of zero.
// With a minimum of 3, a deck of 2 disables the button and a deck of 3 enables it.
void LocationsScreen::CheckDeck()
{
    Engine::Button* button = battleButton.Get();
    if (!button) return;
    auto group = Data::DataHub::Instance().HeroesGroup();
    auto squad = Services::ServicesHub::Instance().HeroesGroupService();
    const int deck = squad ? static_cast<int>(squad->Deck().size()) : 0;
    button->interactable = deck >= (group ? group->minHeroesCardsInDeck : 0);
}

void LocationsScreen::BattleButtonClick()
{
    Engine::Button* button = battleButton.Get();
    if (button && !button->IsInteractable())
        if (CardsCountNotification* notice = cardsCountNotification.Get()) notice->Show();
}

void LocationSelect::Awake()
{
    toggleGroup = GetGameObject()->GetComponent<ButtonsToggleGroup>();
    // The toggle group is created when the object has none, so OnEnable can select a button either
    // way.
    if (!toggleGroup) toggleGroup = GetGameObject()->AddComponent<ButtonsToggleGroup>();
    buttons.clear();
    for (Engine::Button* button : GetGameObject()->GetComponentsInChildren<Engine::Button>(false)) {
        // The number of buttons gathered so far is the level, so the first one found stands for
        // level 0. The listener captures it by value and keeps its own number.
        const int level = static_cast<int>(buttons.size());
        buttons.emplace_back(button);
        button->onClick.AddListener([this, level] { OnButtonClick(level); });
    }
}

void LocationSelect::OnEnable()
{
    // Without buttons the upper bound of the clamp below would be -1, under its lower bound.
    if (buttons.empty()) return;
    auto levels = Services::ServicesHub::Instance().LevelService();
    const int current = levels ? levels->CurrentLevel() : 0;
    // A level beyond the buttons selects the last one: level 12 with 10 buttons gives index 9. The
    // level held by the service is not changed here.
    const int index = std::clamp(current, 0, static_cast<int>(buttons.size()) - 1);
    if (ButtonsToggleGroup* group = toggleGroup.Get()) group->SelectButton(buttons[static_cast<std::size_t>(index)].Get());
    PublishCurrentLocation();
}

void LocationSelect::OnDestroy()
{
    // Awake keeps no listener ids, so the buttons are cleared of all their listeners; they hold
    // this object's pointer.
    for (const auto& button : buttons)
        if (Engine::Button* live = button.Get()) live->onClick.RemoveAllListeners();
}

void LocationSelect::OnButtonClick(int level)
{
    // The level is stored first, so whoever receives the publication finds the new one in the
    // service.
    if (auto levels = Services::ServicesHub::Instance().LevelService()) levels->SetCurrentLevel(level);
    PublishCurrentLocation();
}

void LocationInfoBox::OnLocationSelected(const std::shared_ptr<Data::Location>& location)
{
    // Every row is hidden first because rows are reused: a location with fewer types than the one
    // before leaves the rest hidden. A null location ends here with an empty list.
    for (const auto& item : items)
        if (LocationInfoItem* live = item.Get()) live->GetGameObject()->SetActive(false);
    if (!location) return;
    auto types = Data::DataHub::Instance().EnemyTypes();
    // Counts the rows used, not the entries read, so an unknown type leaves no gap: a known, an
    // unknown and a known type fill rows 0 and 1.
    std::size_t row = 0;
    for (const Data::EnemyTypeItem& entry : location->enemyTypes) {
        const Data::LocationEnemyType* type = types ? types->enemyTypes.Find(entry.enemyType) : nullptr;
        if (!type) {
            Engine::Debug::LogWarning("The enemy types table holds no '" + entry.enemyType + "'", this);
            continue;
        }
        // A row is created only when the existing ones are used up, and it stays for later
        // locations. Without a template the list ends at the rows there are.
        if (row == items.size()) {
            LocationInfoItem* itemTemplateObject = itemTemplate.Get();
            if (!itemTemplateObject) break;
            items.emplace_back(Engine::Instantiate(itemTemplateObject, GetTransform(), false));
        }
        LocationInfoItem* item = items[row++].Get();
        if (!item) continue;
        item->GetGameObject()->SetActive(true);
        if (Engine::Text* name = item->itemName.Get()) name->text = type->name;
        if (Engine::Image* icon = item->itemIcon.Get()) icon->sprite = type->icon;
    }
    // Hidden while the layout settles, then shown at the end of the frame.
    if (Engine::CanvasGroup* alpha = canvasGroup.Get()) alpha->alpha = 0.0f;
    if (Engine::VerticalLayoutGroup* layout = group.Get()) layout->SetEnabled(false);
    refreshPending = true;
}

void LocationInfoBox::LateUpdate()
{
    if (!refreshPending) return;
    // Clearing the flag makes the reveal happen once per filled location; other frames stop at the
    // test above.
    refreshPending = false;
    if (Engine::VerticalLayoutGroup* layout = group.Get()) layout->SetEnabled(true);
    if (Engine::CanvasGroup* alpha = canvasGroup.Get()) alpha->alpha = 1.0f;
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::LocationsScreen, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::LocationSelect, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::LocationInfoItem, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::LocationInfoBox, "Brimrock.Ui")
