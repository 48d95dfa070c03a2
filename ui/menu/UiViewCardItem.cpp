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

template <class T>
void SetShown(const Engine::Handle<T>& component, bool shown)
{
    if (T* live = component.Get()) live->GetGameObject()->SetActive(shown);
}

void SetText(const Engine::Handle<Engine::Text>& label, std::string text)
{
    if (Engine::Text* live = label.Get()) live->text = std::move(text);
}

} // namespace

void UiViewCardItem::SetFrame(Data::CardRarity rarity)
{
    const int number = static_cast<int>(rarity);
    for (std::size_t i = 0; i < rarityFrames.size(); ++i) SetShown(rarityFrames[i], number == static_cast<int>(i) + 1);
    for (std::size_t i = 0; i < rarityBackgrounds.size(); ++i)
        SetShown(rarityBackgrounds[i], number == static_cast<int>(i) + 1);
}

void UiViewCardItem::SetShardsProgress(int current, int target)
{
    float fill = 0.0f;
    if (target != 0) {
        SetText(shards, std::to_string(current) + "/" + std::to_string(target));
        fill = std::clamp(static_cast<float>(current) / static_cast<float>(target), 0.0f, 1.0f);
    } else {
        SetText(shards, std::to_string(current) + "/-");
    }
    if (Engine::Slider* slider = progressBar.Get()) slider->SetValue(fill);
}

void UiViewCardItem::SetIsCardCanBeUpgraded(bool value)
{
    SetShown(upgradeButton, value);
    SetShown(cardLevelUpAvailableArrow, value);
    SetShown(cardLevelUpAvailableBar, value);
    SetShown(infoButton, !value);
    SetShown(defaultLevelUpArrow, !value);
    SetShown(defaultLevelUpBar, !value);
    Engine::Slider* slider = progressBar.Get();
    Engine::GameObject* bar = (value ? cardLevelUpAvailableBar : defaultLevelUpBar).Get();
    if (slider && bar)
        if (auto* rect = bar->GetComponent<Engine::RectTransform>()) slider->SetFillRect(rect);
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
    Engine::Canvas* own = canvas.Get();
    Engine::GameObject* panel = infoPanel.Get();
    if (own) own->overrideSorting = panel && panel->ActiveSelf();
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::UiViewCardItem, "Brimrock.Ui", .Base<Pellik::UiView>())
