// The card collection: the second main-menu screen, reached from the tab bar. Two tabs,
// squad cards and spells; owned cards as live tiles and the cards not owned yet as dimmed
// level-1 placeholders that take no taps. In the squads tab the upper row is the deck,
// always at least 8 positions: the deck's tiles, then the open positions (the first
// HeroesGroupData.maxHeroesCardsInDeck), then locked ones. In the spells tab the owned
// spells stand in the upper row and no position is locked.
//
// The deck is the card service's own list (the saved record's), so the squad service and
// the battle button see every change at once; an add or remove hands it back to the
// service, which saves. A tap on a tile opens its button panel and closes any other;
// info or upgrade opens the card info popup. Every show reads the deck afresh and
// rebuilds; a tab change, a deck change, an upgrade and an outside change of the cards
// rebuild with the list already held, also while the screen is hidden. Cards of equal
// level keep the collection's order, so the screen is the same on every rebuild.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/common/OrderedMap.h"
#include "game/combat/records/Spells.h"
#include "game/services/data/CardRecords.h"
#include "ui/core/UiCollection.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"
#include "ui/menu/UiViewCardItem.h"
#include "ui/widgets/MoneyWidget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Flow {
struct CardsVo;
class ICardsDataService;
class IPlayer;
} // namespace Brimrock::Flow

namespace Brimrock::Ui {

class UiViewPopupCardInfoPresenter;

class UiViewCardsTab : public Pellik::UiView {
public:
    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::GameObject> activeBack; // marks the selected tab

    BRIM_FIELDS(button, activeBack)

    void SetActive(bool isActive);
};

// One free deck position.
class UiViewCardSlot : public Pellik::UiView {
public:
    Engine::Handle<Engine::GameObject> unlocked;
    Engine::Handle<Engine::GameObject> locked;

    BRIM_FIELDS(unlocked, locked)
};

// The collection area and the deck row.
class CollectionCardBase : public Pellik::UiCollection<UiViewCardItem> {};
// The free deck positions.
class CollectionCardSlot : public Pellik::UiCollection<UiViewCardSlot> {};

class UiViewsMainMenuCards : public Pellik::UiViewCanvasGroup {
public:
    Engine::Handle<MoneyWidget> money;
    std::vector<Engine::Handle<UiViewCardsTab>> tabs; // 0 squads, 1 spells
    Engine::Handle<CollectionCardSlot> collectionCardSlot;
    Engine::Handle<CollectionCardBase> collectionCardItem;
    Engine::Handle<CollectionCardBase> collectionCardItemDeck;
    Engine::Handle<Engine::RectTransform> cardsContent;
    Engine::Handle<Engine::RectTransform> scrollContent; // its height sets the scroll range

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, money, tabs, collectionCardSlot, collectionCardItem,
                        collectionCardItemDeck, cardsContent, scrollContent)

    std::string MissingParts() const override;
};

enum class WindowTab { Squads = 0, Spells = 1 };

class UiViewsMainMenuCardsPresenter final : public Pellik::UiPresenter<UiViewsMainMenuCards> {
public:
    // The number of a placeholder card: the largest unsigned 32-bit value.
    static constexpr std::uint32_t FakeCardId = 4294967295u;
    // Positions of the deck row at the least.
    static constexpr int DeckPositions = 8;

    // Follows the card info popup's add, remove and upgrade and the card service's
    // outside changes.
    UiViewsMainMenuCardsPresenter(std::shared_ptr<Flow::ICardsDataService> cardsDataService,
                                  std::shared_ptr<UiViewPopupCardInfoPresenter> cardInfoPresenter,
                                  std::shared_ptr<Flow::IPlayer> player);

    void Initialize() override;
    void Dispose() override;

    // The tile whose card was tapped, after the button panels changed.
    Engine::ObservablePtr<UiViewCardItem*> OnCardClick() { return onCardClick->AsObservable(); }

    void SetTab(int tabIndex);
    WindowTab Tab() const { return tab; }
    void SetPlayerCards(bool getDeckFromStore);
    // Appends the card while the deck has an open position and does not hold it yet.
    void TryAddToDeck(std::uint32_t id);
    void TryRemoveFromDeck(std::uint32_t id);
    int GetUnlockedDeckSlotsCount() const;

    // The tiles of the last rebuild, placeholders included.
    const std::vector<Engine::Handle<UiViewCardItem>>& AllItems() const { return allItems; }
    const std::vector<std::uint32_t>& DeckCardsIds() const;

private:
    std::vector<std::uint32_t>& Deck() const;
    std::vector<Data::CardVo> CreateFakeCards() const;
    void InitBaseCard(UiViewCardItem& tile, const Data::CardVo& cardVo, const Data::ICard& card, bool enableClick);
    void ShowCardButtonsPanel(UiViewCardItem* tile);
    void OpenCardInfo(UiViewCardItem* tile);
    void AutoSizeScrollContent();

    std::shared_ptr<Flow::ICardsDataService> cardsDataService;
    std::shared_ptr<UiViewPopupCardInfoPresenter> cardInfoPresenter;
    std::shared_ptr<Flow::IPlayer> player;
    WindowTab tab = WindowTab::Squads;
    Corvel::OrderedMap<std::string, Data::SquadCard> squadsData;
    Corvel::OrderedMap<std::string, Data::Spell::SpellPtr> spellsData;
    // The record whose deck list the screen edits, taken at each show; it stays alive
    // while held, so a record replaced by a load leaves no dangling list behind. Before
    // the first show the service's current list serves.
    std::shared_ptr<Flow::CardsVo> deckRecord;
    std::vector<Engine::Handle<UiViewCardItem>> allItems;
    Engine::SubjectPtr<UiViewCardItem*> onCardClick;
    // The tiles' subscriptions, released with the tiles at each rebuild.
    Engine::CompositeDisposable tileSubscriptions;
    Engine::DisposablePtr pendingResize;
};

} // namespace Brimrock::Ui
