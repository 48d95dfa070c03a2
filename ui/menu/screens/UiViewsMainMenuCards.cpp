/*
 * Builds the card screen from the card service's records and turns taps into deck edits.
 * SetPlayerCards is the one path that fills the screen: tab changes, shows, deck edits and the
 * subscriptions made in the constructor all end in it. It sorts owned cards together with
 * placeholders, looks each one up in the dictionaries that Initialize filled, and gives each tile
 * to InitBaseCard. Until Initialize has run those dictionaries are empty and no card gets a tile.
 * Tiles last only until the next rebuild, so their handlers hold a handle or a card id, not a
 * pointer.
 */
#include "ui/menu/screens/UiViewsMainMenuCards.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/types/TypeRegistry.h"
#include "game/combat/records/Squads.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/Player.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "ui/core/UiViewExtensions.h"
#include "ui/menu/screens/UiViewPopupCardInfo.h"
#include "ui/menu/screens/internal/ViewParts.h"

#include <algorithm>
#include <limits>

namespace Brimrock::Ui {

using namespace Internal;

namespace {

bool Contains(const std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

void UiViewCardsTab::SetActive(bool isActive) { SetShown(activeBack, isActive); }

std::string UiViewsMainMenuCards::MissingParts() const
{
    // These three collections are the parts without which SetPlayerCards returns before it builds
    // a tile. Money, tabs and the scroll parts are left out because each use checks the handle and
    // goes on without it.
    return MissingFields(UiViewCanvasGroup::MissingParts(),
                         {{static_cast<bool>(collectionCardSlot), "collectionCardSlot"},
                          {static_cast<bool>(collectionCardItem), "collectionCardItem"},
                          {static_cast<bool>(collectionCardItemDeck), "collectionCardItemDeck"}});
}

UiViewsMainMenuCardsPresenter::UiViewsMainMenuCardsPresenter(std::shared_ptr<Flow::ICardsDataService> cards,
                                                             std::shared_ptr<UiViewPopupCardInfoPresenter> cardInfo,
                                                             std::shared_ptr<Flow::IPlayer> owner)
    : cardsDataService(std::move(cards)),
      cardInfoPresenter(std::move(cardInfo)),
      player(std::move(owner)),
      onCardClick(std::make_shared<Engine::Subject<UiViewCardItem*>>())
{
    // Popup and service may both be null; the screen then just lacks that source of changes. The
    // handlers capture this, so their subscriptions go to Disposables.
    if (cardInfoPresenter) {
        Engine::AddTo(cardInfoPresenter->OnAddClick()->Subscribe([this](std::uint32_t id) { TryAddToDeck(id); }),
                      Disposables);
        Engine::AddTo(cardInfoPresenter->OnRemoveClick()->Subscribe([this](std::uint32_t id) { TryRemoveFromDeck(id); }),
                      Disposables);
        // The id is not needed: a new level can move the card in the sorted order, so the whole
        // list is built again.
        Engine::AddTo(cardInfoPresenter->OnUpgrade()->Subscribe([this](std::uint32_t) { SetPlayerCards(false); }),
                      Disposables);
    }
    if (cardsDataService)
        Engine::AddTo(cardsDataService->OnExternalChange()->Subscribe([this](Engine::Unit) { SetPlayerCards(false); }),
                      Disposables);
}

void UiViewsMainMenuCardsPresenter::Initialize()
{
    UiPresenter::Initialize();
    Hide();
    auto& data = Data::DataHub::Instance();
    // A missing squad or spell source leaves its dictionary empty, and its tab then shows no
    // cards, because SetPlayerCards skips a card without a definition.
    if (auto squads = data.Squads()) squadsData = squads->GetCardsInfoAsDictionary();
    if (auto spells = data.Spell()) spellsData = spells->GetCardsInfoAsDictionary();
    UiViewsMainMenuCards* view = View();
    if (!view) return;
    // The widget starts from the current amount. Later amounts reach it through a handle that is
    // checked at each change, since the subscription may outlast the widget.
    if (MoneyWidget* money = view->money.Get(); money && player) {
        money->Initialize(player->CurrencySoft()->Value());
        Engine::Handle<MoneyWidget> moneyHandle(money);
        Engine::AddTo(player->CurrencySoft()->Subscribe([moneyHandle](int value) {
                          if (MoneyWidget* live = moneyHandle.Get()) live->SetValueWithBounce(value);
                      }),
                      Disposables);
    }
    // The position in view->tabs is captured by value and becomes the WindowTab number, so the
    // view's tab order must match the enum: tabs[1] opens Spells.
    for (std::size_t i = 0; i < view->tabs.size(); ++i)
        if (UiViewCardsTab* tabView = view->tabs[i].Get())
            if (Engine::Button* button = tabView->button.Get())
                Engine::AddTo(button->OnClickAsObservable()->Subscribe(
                                  [this, i](Engine::Unit) { SetTab(static_cast<int>(i)); }),
                              Disposables);
    // The one call here that passes true: showing the screen is what takes up the service's
    // current record.
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) { SetPlayerCards(true); }), Disposables);
}

void UiViewsMainMenuCardsPresenter::Dispose()
{
    // The tile subscriptions and the pending resize are kept outside Disposables and capture this,
    // so they are released by hand before the base class ends.
    tileSubscriptions.Dispose();
    if (pendingResize) pendingResize->Dispose();
    UiPresenter::Dispose();
}

// Gives the live list itself, not a copy, so an edit through it changes the held record at once. A
// caller must not keep the reference across SetPlayerCards(true), which may replace deckRecord.
// While no record is held, a card service is required.
std::vector<std::uint32_t>& UiViewsMainMenuCardsPresenter::Deck() const
{
    return deckRecord ? deckRecord->Deck : cardsDataService->GetDeckCardsIds();
}

const std::vector<std::uint32_t>& UiViewsMainMenuCardsPresenter::DeckCardsIds() const { return Deck(); }

int UiViewsMainMenuCardsPresenter::GetUnlockedDeckSlotsCount() const
{
    // Without the tuning record the answer is 0: no card can be added and the squads tab shows its
    // free positions as locked.
    auto group = Data::DataHub::Instance().HeroesGroup();
    return group ? group->maxHeroesCardsInDeck : 0;
}

void UiViewsMainMenuCardsPresenter::SetTab(int tabIndex)
{
    if (UiViewsMainMenuCards* view = View())
        for (std::size_t i = 0; i < view->tabs.size(); ++i)
            if (UiViewCardsTab* tabView = view->tabs[i].Get()) SetShown(tabView->activeBack, static_cast<int>(i) == tabIndex);
    // Must be set before the rebuild, which picks its branch by tab; every value but Squads takes
    // the spells branch.
    tab = static_cast<WindowTab>(tabIndex);
    SetPlayerCards(false);
}

void UiViewsMainMenuCardsPresenter::TryAddToDeck(std::uint32_t id)
{
    std::vector<std::uint32_t>& deck = Deck();
    // A second entry of one card would give the squad that card twice.
    if (static_cast<int>(deck.size()) >= GetUnlockedDeckSlotsCount() || Contains(deck, id)) return;
    // The list is changed in place, then handed to the service, and the tiles are built last so
    // that they show the new deck.
    deck.push_back(id);
    cardsDataService->SetDeckCardsIds(deck);
    SetPlayerCards(false);
}

void UiViewsMainMenuCardsPresenter::TryRemoveFromDeck(std::uint32_t id)
{
    std::vector<std::uint32_t>& deck = Deck();
    auto at = std::find(deck.begin(), deck.end(), id);
    // An id the deck does not hold changes nothing, so neither a save nor a rebuild follows.
    if (at == deck.end()) return;
    deck.erase(at);
    cardsDataService->SetDeckCardsIds(deck);
    SetPlayerCards(false);
}

// Makes one placeholder for each squad or spell of the content that the service has no card of.
// They all share FakeCardId, so only CardId tells them apart and code that needs a real card must
// test the Id first.
std::vector<Data::CardVo> UiViewsMainMenuCardsPresenter::CreateFakeCards() const
{
    std::vector<Data::CardVo> fakes;
    auto addMissing = [&](const std::string& cardId) {
        if (cardsDataService->GetFirstCard(cardId)) return;
        Data::CardVo fake;
        fake.Id = FakeCardId;
        fake.CardId = cardId;
        fake.Level = 1;
        fakes.push_back(std::move(fake));
    };
    for (const auto& [cardId, card] : squadsData) addMissing(cardId);
    for (const auto& [cardId, spell] : spellsData) addMissing(cardId);
    return fakes;
}

void UiViewsMainMenuCardsPresenter::SetPlayerCards(bool getDeckFromStore)
{
    // Emptied before any early return, so AllItems and the old tiles' handlers do not outlive a
    // rebuild that stops halfway.
    allItems.clear();
    tileSubscriptions.Clear();
    if (!cardsDataService) return;
    std::vector<Data::CardVo> cards = cardsDataService->GetCardsVo();
    const std::vector<Data::CardVo> fakes = CreateFakeCards();
    // Placeholders go behind the owned cards, and the stable sort keeps them there within a level:
    // owned levels 1 and 3 plus a placeholder give 3, owned 1, placeholder 1.
    cards.insert(cards.end(), fakes.begin(), fakes.end());
    std::stable_sort(cards.begin(), cards.end(),
                     [](const Data::CardVo& a, const Data::CardVo& b) { return a.Level > b.Level; });
    if (getDeckFromStore) deckRecord = cardsDataService->CardsVo();

    UiViewsMainMenuCards* view = View();
    if (!view) return;
    CollectionCardBase* area = view->collectionCardItem.Get();
    CollectionCardBase* deckRow = view->collectionCardItemDeck.Get();
    CollectionCardSlot* slots = view->collectionCardSlot.Get();
    if (!area || !deckRow || !slots) return;
    area->Clear();
    slots->Clear();
    deckRow->Clear();

    int openPositions = GetUnlockedDeckSlotsCount();
    int placed = 0;
    const std::vector<std::uint32_t>& deck = Deck();
    if (tab == WindowTab::Squads) {
        for (const Data::CardVo& card : cards) {
            if (!cardsDataService->IsHeroCard(card.CardId)) continue;
            const Data::SquadCard* definition = squadsData.Find(card.CardId);
            // A squad card the content does not define gets no tile and takes no position in the
            // row.
            if (!definition) continue;
            const bool inDeck = Contains(deck, card.Id);
            // Deck tiles appear in the sorted order of cards, not in the order of the ids in the
            // deck list.
            if (inDeck) ++placed;
            InitBaseCard(*(inDeck ? deckRow : area)->AddItem(), card, *definition, true);
        }
    } else {
        for (const Data::CardVo& card : cards) {
            if (!cardsDataService->IsSpellCard(card.CardId)) continue;
            const Data::Spell::SpellPtr* definition = spellsData.Find(card.CardId);
            // The dictionary stores pointers, so both a missing entry and a null one have to be
            // ruled out before the double dereference below.
            if (!definition || !*definition) continue;
            // Spells are not picked for a deck: owning one is enough to place it in the upper row.
            const bool owned = card.Id != FakeCardId;
            if (owned) ++placed;
            UiViewCardItem* tile = (owned ? deckRow : area)->AddItem();
            InitBaseCard(*tile, card, **definition, true);
            // InitBaseCard writes a level text for spells as well, so the level and the progress
            // bar are hidden after it.
            SetShown(tile->progressBar, false);
            SetShown(tile->level, false);
        }
        // With this limit the loop below finds no locked position: 2 owned spells are followed by
        // 6 open ones.
        openPositions = std::numeric_limits<int>::max();
    }
    // Continues from the tiles already placed. With 3 deck cards and 5 open positions, slots 3 and
    // 4 are open and 5 to 7 locked; with 8 or more cards no slot is added.
    for (; placed < DeckPositions; ++placed) {
        UiViewCardSlot* slot = slots->AddItem();
        SetShown(slot->unlocked, placed < openPositions);
        SetShown(slot->locked, placed >= openPositions);
    }
    AutoSizeScrollContent();
}

void UiViewsMainMenuCardsPresenter::InitBaseCard(UiViewCardItem& tile, const Data::CardVo& cardVo, const Data::ICard& card,
                                                 bool enableClick)
{
    // Holds the card's Id, not a list position; OpenCardInfo later passes it to the popup.
    tile.index = cardVo.Id;
    if (Engine::Image* icon = tile.icon.Get()) icon->sprite = card.Icon();
    SetText(tile.level, "Level " + std::to_string(cardVo.Level));

    const bool isSpell = cardsDataService->IsSpellCard(cardVo.CardId);
    auto heroes = Data::DataHub::Instance().Heroes();
    // Spells have no upgrade table; a negative level only comes from a damaged record.
    if (heroes && !isSpell && cardVo.Level >= 0) {
        if (const Data::SquadCardUpgrade* row = heroes->GetUpgradeInfoForLevel(cardVo.CardId, cardVo.Level)) {
            const int owned = cardsDataService->GetShardsCount(cardVo.CardId);
            // The last level has no next price, so the goal is 0 and the cost a dash. Otherwise 7
            // owned shards against a row asking 20 give SetShardsProgress(7, 20).
            if (heroes->IsFinalUpgrade(cardVo.CardId, cardVo.Level)) {
                tile.SetShardsProgress(owned, 0);
                SetText(tile.TextUpgradeCost, "-");
            } else {
                tile.SetShardsProgress(owned, row->shards);
                SetText(tile.TextUpgradeCost, std::to_string(row->money));
            }
        }
    }
    tile.SetIsCardCanBeUpgraded(cardsDataService->CanIncreaseCardLevel(cardVo.Id));
    tile.SetFrame(card.Rarity());

    // A placeholder is only dimmed; skipping the other branch is what leaves it without handlers
    // and deck state.
    if (cardVo.Id == FakeCardId) {
        if (Engine::CanvasGroup* group = tile.CanvasGroup.Get()) group->alpha = 0.5f;
    } else {
        if (enableClick) {
            Engine::Handle<UiViewCardItem> handle(&tile);
            const std::uint32_t id = cardVo.Id;
            // Skips a button the tile lacks. The subscription goes to tileSubscriptions, so the
            // next rebuild's Clear ends it.
            auto wire = [this](const Engine::Handle<Engine::Button>& button, std::function<void()> action) {
                if (Engine::Button* live = button.Get())
                    tileSubscriptions.Add(
                        live->OnClickAsObservable()->Subscribe([action = std::move(action)](Engine::Unit) { action(); }));
            };
            wire(tile.cardButton, [this, handle] { ShowCardButtonsPanel(handle.Get()); });
            wire(tile.infoButton, [this, handle] { OpenCardInfo(handle.Get()); });
            wire(tile.upgradeButton, [this, handle] { OpenCardInfo(handle.Get()); });
            // Deck edits take the id alone, because the rebuild they cause replaces this tile.
            wire(tile.addButton, [this, id] { TryAddToDeck(id); });
            wire(tile.removeButton, [this, id] { TryRemoveFromDeck(id); });
        }
        tile.SetIsCardInDeck(Contains(Deck(), cardVo.Id));
        Pellik::UiEffects::UiViewExtensions::EnableButtonEffects(&tile);
    }
    // Stands after SetIsCardInDeck so that hiding is the last word on both buttons.
    if (isSpell) {
        SetShown(tile.addButton, false);
        SetShown(tile.removeButton, false);
    }
    allItems.emplace_back(&tile);
}

void UiViewsMainMenuCardsPresenter::ShowCardButtonsPanel(UiViewCardItem* tile)
{
    if (!tile) return;
    for (const Engine::Handle<UiViewCardItem>& item : allItems) {
        UiViewCardItem* live = item.Get();
        if (!live) continue;
        // A second tap on the same tile closes its panel again.
        if (live == tile) live->ToggleButtonsPanelVisibility();
        else live->SetButtonsPanelVisibility(false);
    }
    onCardClick->OnNext(tile);
}

void UiViewsMainMenuCardsPresenter::OpenCardInfo(UiViewCardItem* tile)
{
    if (!tile) return;
    tile->SetButtonsPanelVisibility(false);
    if (cardInfoPresenter) cardInfoPresenter->Show(tile->index);
}

void UiViewsMainMenuCardsPresenter::AutoSizeScrollContent()
{
    // Several rebuilds before the next update leave one measurement, the latest.
    if (pendingResize) pendingResize->Dispose();
    // Waits for an update because the tiles were only just added and the layout may not have its
    // new size yet.
    pendingResize = Engine::Observable::EveryUpdate()->First()->Subscribe([this](std::int64_t) {
        UiViewsMainMenuCards* view = View();
        if (!view) return;
        Engine::RectTransform* content = view->cardsContent.Get();
        Engine::RectTransform* scroll = view->scrollContent.Get();
        if (!content || !scroll) return;
        // A content 900 high whose anchored y is -150 gives 900 + 150 + 100 = 1150.
        const float height = content->GetRect().height - content->AnchoredPosition().y + 100.0f;
        scroll->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, height);
    });
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::UiViewCardsTab, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewCardSlot, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::CollectionCardBase, "Brimrock.Ui", .Implements<Pellik::IUiItemList>())
BRIM_COMPONENT(Brimrock::Ui::CollectionCardSlot, "Brimrock.Ui", .Implements<Pellik::IUiItemList>())
BRIM_COMPONENT(Brimrock::Ui::UiViewsMainMenuCards, "Brimrock.Ui", .Base<Pellik::UiViewCanvasGroup>())
BRIM_TYPE(Brimrock::Ui::UiViewsMainMenuCardsPresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Brimrock::Flow::ICardsDataService>,
                std::shared_ptr<Brimrock::Ui::UiViewPopupCardInfoPresenter>, std::shared_ptr<Brimrock::Flow::IPlayer>>())
