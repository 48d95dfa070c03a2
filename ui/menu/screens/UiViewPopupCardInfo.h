// The card info popup and the upgrade result window.
//
// The popup shows one owned card: its tile, name, rarity, localized description, the
// squad's stats with the gain of the next level, the shard progress and the upgrade
// price. Its add and remove buttons only publish the card's number (the card collection
// changes the deck) and then refresh the popup's own buttons. The upgrade button stays
// clickable at half alpha while the card cannot be upgraded: the card service then shows
// why (money before shards) and nothing changes. A successful upgrade plays its sound,
// refreshes the popup, publishes OnUpgrade and opens the result window on top, which
// shows the new level, health and damage with their gain at the next level and sends
// "hero_upgrade". Both belong to no UI scheme.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Subject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/common/OrderedMap.h"
#include "game/combat/records/Spells.h"
#include "game/services/data/CardRecords.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"
#include "ui/menu/UiViewCardItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Flow {
class ICardsDataService;
}

namespace Brimrock::Ui {

class UiViewPopupCardInfo : public Pellik::UiView {
public:
    Engine::Handle<UiViewCardItem> card; // icon, level label and rarity frame
    Engine::Handle<Engine::Text> cardName;
    Engine::Handle<Engine::Text> rarity;
    Engine::Handle<Engine::Text> description;
    Engine::Handle<Engine::Text> unitsCount;
    Engine::Handle<Engine::Text> power;
    Engine::Handle<Engine::Text> health;
    Engine::Handle<Engine::Text> damage;
    Engine::Handle<Engine::Text> healthIncrease; // "+" and the gain at the next level
    Engine::Handle<Engine::Text> damageIncrease;
    Engine::Handle<Engine::Text> shards;
    Engine::Handle<Engine::Text> shardsHire;
    Engine::Handle<Engine::Slider> sliderProgress;
    Engine::Handle<Engine::Text> upgradePrice; // "-" at the last level
    Engine::Handle<Engine::Button> ButtonAddToDeck;
    Engine::Handle<Engine::Button> ButtonRemoveFromDeck;
    Engine::Handle<Engine::Button> ButtonUpgrade;
    Engine::Handle<Engine::CanvasGroup> ButtonUpgradeCanvas; // 1 when the card can be upgraded now, else 0.5
    Engine::Handle<Engine::Button> ButtonHire;
    Engine::Handle<Engine::Button> ButtonClose;
    Engine::Handle<Engine::Button> ButtonBackPanel;
    Engine::Handle<Engine::GameObject> StatsContainer;   // squad cards only
    Engine::Handle<Engine::GameObject> ButtonsContainer; // squad cards only
    std::vector<Engine::Handle<Engine::GameObject>> rarityBackgrounds;
    Engine::Handle<Engine::GameObject> defaultLevelUpArrow;
    Engine::Handle<Engine::GameObject> cardLevelUpAvailableArrow;
    Engine::Handle<Engine::GameObject> defaultLevelUpBar;
    Engine::Handle<Engine::GameObject> cardLevelUpAvailableBar;

    BRIM_FIELDS(card, cardName, rarity, description, unitsCount, power, health, damage, healthIncrease, damageIncrease,
                shards, shardsHire, sliderProgress, upgradePrice, ButtonAddToDeck, ButtonRemoveFromDeck, ButtonUpgrade,
                ButtonUpgradeCanvas, ButtonHire, ButtonClose, ButtonBackPanel, StatsContainer, ButtonsContainer,
                rarityBackgrounds, defaultLevelUpArrow, cardLevelUpAvailableArrow, defaultLevelUpBar,
                cardLevelUpAvailableBar)

    void SetIsCardInDeck(bool value);
    void SetCardUpgraded(bool value);
    // Both shard labels get the same text; as the card tile's.
    void SetShardsProgress(int current, int target);
    void SetBackgrounds(Data::CardRarity rarity);

    std::string MissingParts() const override;
};

class UiViewCardsUpgrade : public Pellik::UiViewCanvasGroup {
public:
    Engine::Handle<Engine::Image> ImageCharacterIcon;
    Engine::Handle<Engine::Text> TextCharacter;
    Engine::Handle<Engine::Text> TextProgressBar; // owned shards "/" the next upgrade's shards
    Engine::Handle<Engine::Text> TextLevel;       // "Lvl {0}"
    Engine::Handle<Engine::Text> TextHeals;
    Engine::Handle<Engine::Text> TextHealsUp;
    Engine::Handle<Engine::Text> TextDamage;
    Engine::Handle<Engine::Text> TextDamageUp;
    // Not filled: it shows what its template shows.
    Engine::Handle<::Brimrock::Ui::UiViewCardItem> UiViewCardItem;
    Engine::Handle<Engine::Button> ButtonClose;

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, ImageCharacterIcon, TextCharacter, TextProgressBar, TextLevel,
                        TextHeals, TextHealsUp, TextDamage, TextDamageUp, UiViewCardItem, ButtonClose)

    std::string MissingParts() const override;
};

class UiViewCardsUpgradePresenter final : public Pellik::UiPresenter<UiViewCardsUpgrade> {
public:
    static constexpr const char* HeroUpgradeEvent = "hero_upgrade";

    explicit UiViewCardsUpgradePresenter(std::shared_ptr<Flow::ICardsDataService> cardsDataService);

    void Initialize() override;
    // To the front of its canvas, filled for the owned card `id` (already at its new
    // level), then shown.
    void Open(std::uint32_t id);
    void Close() { Hide(); }

private:
    void UpdateData(std::uint32_t id);
    void SendUpgradeHeroAnalytics(const Data::CardVo& playerCard);

    std::shared_ptr<Flow::ICardsDataService> cardsDataService;
    Corvel::OrderedMap<std::string, Data::SquadCard> squadsData;
};

class UiViewPopupCardInfoPresenter final : public Pellik::UiPresenter<UiViewPopupCardInfo> {
public:
    static constexpr const char* CardDescriptionPostfix = "_CardDescription";
    static constexpr const char* UpgradeSound = "popup_button_upgrade";

    UiViewPopupCardInfoPresenter(std::shared_ptr<Flow::ICardsDataService> cardsDataService,
                                 std::shared_ptr<UiViewCardsUpgradePresenter> cardsUpgradePresenter);

    void Initialize() override;
    using UiPresenter::Show;
    // Shows the popup, on top of its canvas, filled for the owned card `id`.
    void Show(std::uint32_t id);
    // Fills the popup for the owned card `id`; an id the player does not own leaves the
    // popup as it was (only the id is kept).
    void UpdateData(std::uint32_t id);
    void UpgradeClick();
    std::string GetDescription(const std::string& squadId);

    std::uint32_t Id() const { return id; }
    Engine::ObservablePtr<std::uint32_t> OnAddClick() { return onAddClick->AsObservable(); }
    Engine::ObservablePtr<std::uint32_t> OnRemoveClick() { return onRemoveClick->AsObservable(); }
    Engine::ObservablePtr<std::uint32_t> OnUpgrade() { return onUpgrade->AsObservable(); }

private:
    void Subscribe(const Engine::Handle<Engine::Button>& button, std::function<void()> action);

    std::shared_ptr<Flow::ICardsDataService> cardsDataService;
    std::shared_ptr<UiViewCardsUpgradePresenter> cardsUpgradePresenter;
    std::uint32_t id = 0;
    Corvel::OrderedMap<std::string, Data::SquadCard> squadsData;
    Corvel::OrderedMap<std::string, Data::Spell::SpellPtr> spellsData;
    Engine::SubjectPtr<std::uint32_t> onAddClick;
    Engine::SubjectPtr<std::uint32_t> onRemoveClick;
    Engine::SubjectPtr<std::uint32_t> onUpgrade;
};

// The owned card with that number, or none (the card service's own look-up raises for a
// number it does not know).
Data::CardVo* FindOwnedCard(Flow::ICardsDataService& cards, std::uint32_t id);

} // namespace Brimrock::Ui
