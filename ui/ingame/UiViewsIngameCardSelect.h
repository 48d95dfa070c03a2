// The in-run card choice: a small offer of card tiles over the battle, either hero cards
// (squad cards that add heroes) or spells, of which the player picks one. The in-game
// state opens it (a hero offer when a room starts, a spell offer on a full mana bar) after
// writing the offer's kind into the squad service; a pick publishes the owned card's id
// as LevelEvents.CardPicked once the view has faded out, then the HUD comes back.
//
// A spell offer slows the game: one time-scale tween, shared by every presenter (a new one
// kills the running one), unscaled, out-cubic, to UiData.timeSlowing. When the game stood
// still as the offer opened (time scale exactly 0), a hold also writes timeSlowing every
// frame until the offer closes. Closing any offer, a hero offer too, tweens the time scale
// back to the developer menu's speed over 0.5 s.
//
// Draws take ArrayExtension.RandomObject over the engine's shared generator, so a run
// with a seed repeats its offers. The tutorial may force the next offer (SetForcedCards):
// that set is shown once, whatever kind of offer was asked for. An empty offer is not
// shown: it logs an error, hides the view and allows player input again.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "framework/common/OrderedMap.h"
#include "game/combat/records/Spells.h"
#include "game/services/data/CardRecords.h"
#include "game/services/events/CardPopupType.h"
#include "ui/core/UiCollection.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"
#include "ui/menu/UiViewCardItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Brimrock::Data {
class UiSettings;
}
namespace Brimrock::Character {
class IHeroesGroupService;
}

namespace Brimrock::Ui {

class UiViewsIngameMainPresenter;

class CollectionUIViewCardItem : public Pellik::UiCollection<UiViewCardItem> {};

class UiViewsIngameCardSelect : public Pellik::UiViewCanvasGroup {
public:
    int defaultCardsCount = 3; // offer slots
    Engine::Handle<::Brimrock::Ui::CollectionUIViewCardItem> CollectionUIViewCardItem;

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, defaultCardsCount, CollectionUIViewCardItem)

    std::string MissingParts() const override;

    // The offers on the screen now (views active in the hierarchy, in the order they came
    // up): tools that play the offer look here rather than search the scene.
    static std::vector<UiViewsIngameCardSelect*> Shown();
    // The first tile's card button while it is shown (tile and button active); else nullptr.
    Engine::Button* FirstCardButton() const;

    void OnEnable() override;
    void OnDisable() override;
};

class UiViewsIngameCardSelectPresenter final : public Pellik::UiPresenter<UiViewsIngameCardSelect> {
public:
    static constexpr const char* EmptyOfferError =
        "[UiViewsIngameCardSelectPresenter] CreateCards cards count = 0, hide view";
    // Seconds the time scale takes back to the developer menu's speed on closing.
    static constexpr float RestoreDuration = 0.5f;

    // One offered card: the owned card's id and its definition.
    using OfferCard = std::pair<std::uint32_t, const Data::ICard*>;
    using Offer = std::vector<OfferCard>;

    // Without a squad service the hub's is used (the main scene binds none); without a HUD
    // presenter no screen comes back after a pick (the level path's screen stays shown).
    explicit UiViewsIngameCardSelectPresenter(std::shared_ptr<Data::UiSettings> uiSettings,
                                              std::shared_ptr<UiViewsIngameMainPresenter> hudPresenter = nullptr,
                                              std::shared_ptr<Character::IHeroesGroupService> heroesGroup = nullptr);
    ~UiViewsIngameCardSelectPresenter() override;

    // Takes the card definitions, follows its own show and hide, and hides the view.
    void Initialize() override;
    void Dispose() override;

    // A request for an offer, as the in-game state handles it: ignored while an offer is
    // shown (that one keeps its kind), else the kind goes to the squad and the offer shows.
    void ShowOffer(CardPopupType type);
    // The next offer becomes these owned cards (spells and squad cards; others skipped).
    void SetForcedCards(const std::vector<std::uint32_t>& cards);
    // Fades the view out over UiSettings.delayHideSeconds (unscaled), hides, then `complete`.
    void HideWithAnimation(Pellik::UiCallback complete) override;

private:
    void Open();
    void Close();
    void ClearCards();
    bool CreateCards();
    Offer CreateHeroesCards(int count);
    Offer GetSpellsCards();
    void InitBaseCard(UiViewCardItem& item, const Data::ICard& card, std::uint32_t id);
    void SelectCard(std::uint32_t id);
    // The card id the owned card names; empty for an owned card the squad does not know.
    std::string GetCardId(std::uint32_t id);
    void DisposeHold();
    Character::IHeroesGroupService* HeroesGroup() const;

    static void TweenTimeScale(float to, float duration);
    static std::uint32_t TakeRandomElement(std::vector<std::uint32_t>& list);

    std::shared_ptr<Data::UiSettings> uiSettings;
    std::shared_ptr<UiViewsIngameMainPresenter> hudPresenter;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroup;
    Engine::DisposablePtr updateDisposable;
    // The tiles' click subscriptions, released with the tiles.
    Engine::CompositeDisposable cardSubscriptions;
    Corvel::OrderedMap<std::string, Data::SquadCard> squadsData;
    Corvel::OrderedMap<std::string, Data::Spell::SpellPtr> spellsData;
    std::optional<Offer> forcedCards;
    bool cardSelected = false;
};

} // namespace Brimrock::Ui
