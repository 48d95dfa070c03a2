// The card tile: one card with its icon, level, rarity frame and shard progress, and the
// button panel of the collection screen (info or upgrade, add to or remove from the deck).
// The collection, the chest reward reveal, the card info popup and the in-run card choice
// all show cards with it; each fills what it needs and leaves the rest as the template has
// it. Every operation skips the parts a template lacks.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/combat/records/Cards.h"
#include "ui/core/UiView.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Brimrock::Ui {

// The shard progress of a card: "current/target" in every label and the slider at
// current / target within [0, 1]; with a target of 0 (the last level) "current/-" and an
// empty slider. Shared by the tile and the card info popup.
void ShowShardsProgress(int current, int target, std::initializer_list<Engine::Text*> labels, Engine::Slider* slider);
// The level-up look: the available arrow and bar when `available`, the default ones
// otherwise; the slider fills the bar that is shown.
void ShowLevelUpLook(bool available, Engine::GameObject* defaultArrow, Engine::GameObject* availableArrow,
                     Engine::GameObject* defaultBar, Engine::GameObject* availableBar, Engine::Slider* slider);

// Entry i of `objects` active exactly when `rarity` is i + 1 (None shows none).
void ShowRarity(Data::CardRarity rarity, const std::vector<Engine::Handle<Engine::GameObject>>& objects);

class UiViewCardItem : public Pellik::UiView {
public:
    // Its override-sorting lifts the tile above its neighbours while the button panel is open.
    Engine::Handle<Engine::Canvas> canvas;
    // Alpha 0.5 marks a card the player does not own.
    Engine::Handle<Engine::CanvasGroup> CanvasGroup;
    Engine::Handle<Engine::Button> cardButton;
    Engine::Handle<Engine::Button> infoButton;    // shown while the card cannot be upgraded
    Engine::Handle<Engine::Button> upgradeButton; // shown while it can
    Engine::Handle<Engine::Text> TextUpgradeCost;
    Engine::Handle<Engine::Button> addButton;
    Engine::Handle<Engine::Button> removeButton;
    Engine::Handle<Engine::GameObject> infoPanel; // the button panel
    Engine::Handle<Engine::Image> icon;
    Engine::Handle<Engine::Text> level;  // "Level " and the card level
    Engine::Handle<Engine::Text> shards; // owned shards "/" shards needed
    // Entry i is shown exactly when the card's rarity number is i + 1.
    std::vector<Engine::Handle<Engine::GameObject>> rarityFrames;
    std::vector<Engine::Handle<Engine::GameObject>> rarityBackgrounds;
    Engine::Handle<Engine::GameObject> defaultLevelUpArrow;
    Engine::Handle<Engine::GameObject> cardLevelUpAvailableArrow;
    Engine::Handle<Engine::GameObject> defaultLevelUpBar; // the shard slider's two fills
    Engine::Handle<Engine::GameObject> cardLevelUpAvailableBar;
    Engine::Handle<Engine::Slider> progressBar; // shard progress, 0..1
    Engine::Handle<Engine::Text> TextCount;

    BRIM_FIELDS(canvas, CanvasGroup, cardButton, infoButton, upgradeButton, TextUpgradeCost, addButton, removeButton,
                infoPanel, icon, level, shards, rarityFrames, rarityBackgrounds, defaultLevelUpArrow,
                cardLevelUpAvailableArrow, defaultLevelUpBar, cardLevelUpAvailableBar, progressBar, TextCount)

    // Set by code: the owned card shown (its instance id) and, for the chest reveal, its name.
    std::uint32_t index = 0;
    std::string name;

    // Frame and background i active exactly when `rarity` is i + 1 (None shows none).
    void SetFrame(Data::CardRarity rarity);
    // "current/target" and the slider at current / target within [0, 1]; with a target
    // of 0 (the last level) "current/-" and an empty slider.
    void SetShardsProgress(int current, int target);
    // The upgrade button, arrow and bar when `value`, the info button and the default
    // arrow and bar otherwise; the slider fills the bar that is shown.
    void SetIsCardCanBeUpgraded(bool value);
    // The remove button for a card in the deck, the add button otherwise.
    void SetIsCardInDeck(bool value);
    void SetButtonsPanelVisibility(bool value);
    void ToggleButtonsPanelVisibility();

private:
    // The canvas sorts on its own exactly while the panel is open.
    void SyncOverrideSorting();
};

} // namespace Brimrock::Ui
