/*
 * Switches the parts of a card tile to match the card's state, mostly by activating one object of
 * a pair and deactivating the other. The free functions take the parts as arguments, so that views
 * other than the tile can use them, and the UiViewCardItem methods pass in their own fields. Null
 * parts are skipped throughout. The button panel and the canvas sorting change together, through
 * SyncOverrideSorting.
 */
#include "ui/menu/UiViewCardItem.h"

#include "engine/content/Serialization.h"
#include "engine/types/TypeRegistry.h"

#include <algorithm>

namespace Brimrock::Ui {

namespace {

void SetShown(const Engine::Handle<Engine::GameObject>& object, bool shown)
{
    if (Engine::GameObject* live = object.Get()) live->SetActive(shown);
}

// For component handles; a GameObject handle picks the overload above, since a plain function wins
// over an equally good template.
template <class T>
void SetShown(const Engine::Handle<T>& component, bool shown)
{
    if (T* live = component.Get()) live->GetGameObject()->SetActive(shown);
}

} // namespace

void ShowRarity(Data::CardRarity rarity, const std::vector<Engine::Handle<Engine::GameObject>>& objects)
{
    const int number = static_cast<int>(rarity);
    // Rarity number 3 activates entry 2 and deactivates the others. A number beyond the list
    // leaves every entry inactive.
    for (std::size_t i = 0; i < objects.size(); ++i) SetShown(objects[i], number == static_cast<int>(i) + 1);
}

void UiViewCardItem::SetFrame(Data::CardRarity rarity)
{
    ShowRarity(rarity, rarityFrames);
    ShowRarity(rarity, rarityBackgrounds);
}

void ShowShardsProgress(int current, int target, std::initializer_list<Engine::Text*> labels, Engine::Slider* slider)
{
    float fill = 0.0f;
    std::string text = std::to_string(current) + "/";
    // A target of 0 skips the division and keeps the fill at 0. Only the slider is clamped: 5 of
    // 20 fills 0.25, while 30 of 20 fills 1 and still reads "30/20".
    if (target != 0) {
        text += std::to_string(target);
        fill = std::clamp(static_cast<float>(current) / static_cast<float>(target), 0.0f, 1.0f);
    } else {
        text += "-";
    }
    for (Engine::Text* label : labels)
        if (label) label->text = text;
    if (slider) slider->SetValue(fill);
}

void ShowLevelUpLook(bool available, Engine::GameObject* defaultArrow, Engine::GameObject* availableArrow,
                     Engine::GameObject* defaultBar, Engine::GameObject* availableBar, Engine::Slider* slider)
{
    for (Engine::GameObject* shownWhenAvailable : {availableArrow, availableBar})
        if (shownWhenAvailable) shownWhenAvailable->SetActive(available);
    for (Engine::GameObject* shownOtherwise : {defaultArrow, defaultBar})
        if (shownOtherwise) shownOtherwise->SetActive(!available);
    Engine::GameObject* bar = available ? availableBar : defaultBar;
    // Without a bar to show, or when it has no RectTransform, the slider keeps the fill rect it
    // had.
    if (slider && bar)
        if (auto* rect = bar->GetComponent<Engine::RectTransform>()) slider->SetFillRect(rect);
}

void UiViewCardItem::SetShardsProgress(int current, int target)
{
    ShowShardsProgress(current, target, {shards.Get()}, progressBar.Get());
}

void UiViewCardItem::SetIsCardCanBeUpgraded(bool value)
{
    SetShown(upgradeButton, value);
    SetShown(infoButton, !value);
    ShowLevelUpLook(value, defaultLevelUpArrow.Get(), cardLevelUpAvailableArrow.Get(), defaultLevelUpBar.Get(),
                    cardLevelUpAvailableBar.Get(), progressBar.Get());
}

void UiViewCardItem::SetIsCardInDeck(bool value)
{
    SetShown(removeButton, value);
    SetShown(addButton, !value);
}

void UiViewCardItem::SetButtonsPanelVisibility(bool value)
{
    SetShown(infoPanel, value);
    SyncOverrideSorting();
}

void UiViewCardItem::ToggleButtonsPanelVisibility()
{
    if (Engine::GameObject* panel = infoPanel.Get()) panel->SetActive(!panel->ActiveSelf());
    SyncOverrideSorting();
}

void UiViewCardItem::SyncOverrideSorting()
{
    // Reads the panel's state instead of taking a flag, so both callers must change the panel
    // first. A tile without a panel gets false.
    Engine::Canvas* own = canvas.Get();
    Engine::GameObject* panel = infoPanel.Get();
    if (own) own->overrideSorting = panel && panel->ActiveSelf();
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::UiViewCardItem, "Brimrock.Ui", .Base<Pellik::UiView>())
