/*
 * Holds the owned cards, shards and deck in one shared record and carries out grants, upgrades and
 * resets on it. A record comes in through SetLoadedData or is built from the default party;
 * UpdateCache then indexes the cards by number and passes them on to the squad service. Grants are
 * checked against the content's kinds before the record is touched, and an upgrade pays its shards
 * through the same method that adds them. After a change to the card list, UpdateCache has to run
 * before look-ups by number can find the new cards.
 */
#include "game/flow/CardsDataService.h"

#include "engine/di/SignalBus.h"
#include "engine/rx/AddTo.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/dev/IUaService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <set>

namespace Brimrock::Flow {

using Corvel::CustomDebug;

CardsContent CardsContent::FromDataHub()
{
    auto& hub = Data::DataHub::Instance();
    return CardsContent{hub.Squads(), hub.Spell(), hub.Heroes(), hub.HeroesGroup()};
}

CardsDataService::CardsDataService(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                                   std::shared_ptr<IHintPresenter> uiViewHintPresenter, CardsContent content)
    : signalBus_(std::move(signalBus)),
      player_(std::move(player)),
      uiViewHintPresenter_(std::move(uiViewHintPresenter)),
      content_(std::move(content)),
      onExternalChange_(std::make_shared<Engine::Subject<Engine::Unit>>()),
      cardsVo_(std::make_shared<Flow::CardsVo>())
{
    // Missing content leaves its dictionary empty, so each squad or spell kind it would have named
    // counts as unknown and CheckKind refuses it.
    if (content_.squads) squadsData_ = content_.squads->GetCardsInfoAsDictionary();
    if (content_.spells) spellsData_ = content_.spells->GetCardsInfoAsDictionary();
}

CardsDataService::CardsDataService(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                                   std::shared_ptr<IHintPresenter> uiViewHintPresenter)
    : CardsDataService(std::move(signalBus), std::move(player), std::move(uiViewHintPresenter), CardsContent::FromDataHub())
{
}

CardsDataService::CardsDataService(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player)
    : CardsDataService(std::move(signalBus), std::move(player), nullptr)
{
}

bool CardsDataService::IsSquad(const std::string& cardId)
{
    auto squads = Data::DataHub::Instance().Squads();
    return squads && squads->GetCardById(cardId) != nullptr;
}

void CardsDataService::Initialize()
{
    auto ua = Services::ServicesHub::Instance().UaService();
    if (!ua) return;
    Engine::AddTo(ua->Data().OnAddShards()->Subscribe(
                      [this](const std::string& kind) { DeveloperChange(AddCardShards(kind, DeveloperShards)); }),
                  disposables_);
    Engine::AddTo(ua->Data().OnAddCard()->Subscribe(
                      [this](const std::string& kind) { DeveloperChange(AddNewCard(kind, true) != 0); }),
                  disposables_);
}

void CardsDataService::DeveloperChange(bool changed)
{
    // The grant methods don't save by themselves, so a developer command saves here and then
    // announces. A refused grant does neither.
    if (!changed) return;
    if (signalBus_) signalBus_->Fire<SignalSaveGame>();
    onExternalChange_->OnNext(Engine::Unit::Default);
}

bool CardsDataService::CheckKind(const std::string& cardId, const char* what) const
{
    if (IsKnownKind(cardId)) return true;
    CustomDebug::LogError(std::string("[CardsDataService] ") + what + ": '" + cardId +
                          "' is neither a squad nor a spell of the content; nothing is granted");
    return false;
}

void CardsDataService::UpdateCache()
{
    cardsCache_.clear();
    const auto& cards = cardsVo_->Cards;
    // Places are stored rather than pointers because push_back may move the cards in memory. If
    // two cards carry the same number, emplace keeps the first.
    for (std::size_t i = 0; i < cards.size(); ++i) cardsCache_.emplace(cards[i].Id, i);
    HandCardsToSquad(cardsVo_);
}

void HandCardsToSquad(const std::shared_ptr<CardsVo>& cards)
{
    if (!cards) return;
    if (auto squad = Services::ServicesHub::Instance().HeroesGroupService())
        squad->SetCardsData(cards->Cards, std::shared_ptr<const ICardsDataService::CardIds>(cards, &cards->Deck));
}

std::uint32_t CardsDataService::AddNewCard(const std::string& cardId, bool updateCache)
{
    if (!CheckKind(cardId, "AddNewCard")) return 0;
    auto& cards = cardsVo_->Cards;
    // Owned numbers 1, 2 and 5 give 6 next; gaps are not filled. An empty collection gives 1,
    // which leaves 0 free to mean that nothing was granted.
    std::uint32_t highest = 0;
    for (const Data::CardVo& card : cards) highest = std::max(highest, card.Id);
    // One more than this maximum would wrap round to 0, the failure value.
    if (highest == UINT32_MAX) {
        CustomDebug::LogError("[CardsDataService] AddNewCard: every card number is taken; '" + cardId + "' is not granted");
        return 0;
    }
    Data::CardVo card;
    card.Id = highest + 1;
    card.CardId = cardId;
    card.Level = NewCardLevel;
    cards.push_back(card);
    // A caller that passes false must see that UpdateCache runs later; until then GetCardVo throws
    // for the new number and CanUpgradeCard answers DataError.
    if (updateCache) UpdateCache();
    return card.Id;
}

bool CardsDataService::AddCardShards(const std::string& cardId, int count)
{
    if (!CheckKind(cardId, "AddCardShards")) return false;
    int& shards = cardsVo_->ShardsCounts[cardId];
    shards = SaturatingAdd(shards, count);
    // For an owned kind only the count changes, so no rebuild is needed. Otherwise a card is
    // granted whatever the count has become.
    if (GetFirstCard(cardId)) return true;
    const std::uint32_t id = AddNewCard(cardId, true);
    if (id != 0 && IsHeroCard(cardId)) {
        const int limit = content_.heroesGroup ? content_.heroesGroup->maxHeroesCardsInDeck : 0;
        // Without the group data the limit is 0 and no card joins. With a limit of 8, a deck of 7
        // takes the card and a deck of 8 leaves it in the collection only. The signed comparison
        // keeps a negative limit from turning into a huge unsigned one.
        if (static_cast<long long>(cardsVo_->Deck.size()) < limit) cardsVo_->Deck.push_back(id);
    }
    UpdateCache();
    return true;
}

int CardsDataService::GetShardsCount(const std::string& cardId) const { return cardsVo_->ShardsCounts.Get(cardId); }

// The pointer leads into the record's vector, so don't keep it across a call that may append a
// card.
Data::CardVo* CardsDataService::GetFirstCard(const std::string& cardId)
{
    for (Data::CardVo& card : cardsVo_->Cards)
        if (card.CardId == cardId) return &card;
    return nullptr;
}

Data::CardVo& CardsDataService::GetCardVo(std::uint32_t id)
{
    const auto it = cardsCache_.find(id);
    auto& cards = cardsVo_->Cards;
    // The further checks catch an index that no longer fits the list, which callers can edit
    // through GetCardsVo: the place must exist and still hold the card with this number.
    if (it == cardsCache_.end() || it->second >= cards.size() || cards[it->second].Id != id)
        throw Engine::KeyNotFoundException("The given key '" + std::to_string(id) + "' was not present in the dictionary.");
    return cards[it->second];
}

void CardsDataService::SetDeckCardsIds(const CardIds& ids)
{
    // Screens may pass the live list itself, which needs no copy. Another list is copied into the
    // same vector, so the view held by the squad service shows the new deck.
    if (&ids != &cardsVo_->Deck) cardsVo_->Deck = ids;
    if (signalBus_) signalBus_->Fire<SignalSaveGame>();
}

CardsDataService::UpgradeError CardsDataService::CanUpgradeCard(std::uint32_t id) const
{
    const auto it = cardsCache_.find(id);
    if (it == cardsCache_.end() || it->second >= cardsVo_->Cards.size()) return UpgradeError::DataError;
    const Data::CardVo& card = cardsVo_->Cards[it->second];
    // A negative level only comes from a damaged record; it has no row.
    if (!content_.heroes || card.Level < 0) return UpgradeError::DataError;
    const Data::SquadCardUpgrade* row = content_.heroes->GetUpgradeInfoForLevel(card.CardId, card.Level);
    // The final level is refused even if it has a row of its own.
    if (!row || content_.heroes->IsFinalUpgrade(card.CardId, card.Level)) return UpgradeError::DataError;
    // Money is checked before shards, so a card short of both reports SoftCurrency and shows the
    // money hint. Having exactly the cost is enough.
    if (player_->CurrencySoft()->Value() < row->money) return UpgradeError::SoftCurrency;
    if (GetShardsCount(card.CardId) < row->shards) return UpgradeError::Shards;
    return UpgradeError::None;
}

bool CardsDataService::IncreaseCardLevel(std::uint32_t id)
{
    const UpgradeError error = CanUpgradeCard(id);
    if (error != UpgradeError::None) {
        if (error == UpgradeError::Shards) ShowHint(GetTextNotEnoughShards());
        else if (error == UpgradeError::SoftCurrency) ShowHint(GetTextNotEnoughMoney());
        return false;
    }
    Data::CardVo& card = GetCardVo(id);
    // The costs are those of the row of the level the card had before the upgrade.
    const Data::SquadCardUpgrade row = *content_.heroes->GetUpgradeInfoForLevel(card.CardId, card.Level);
    ++card.Level;
    player_->SetCurrencySoft(player_->CurrencySoft()->Value() - row.money);
    // With 25 shards and a row of 20, adding -20 leaves 5. The kind already has a card, so this
    // can't grant one and move the list under `card`.
    AddCardShards(card.CardId, -row.shards);
    // Fired after level, money and shards have been updated, so this save doesn't catch a
    // half-paid upgrade.
    if (signalBus_) signalBus_->Fire<SignalSaveGame>();
    return true;
}

void CardsDataService::ShowHint(const std::string& text) const
{
    if (uiViewHintPresenter_) uiViewHintPresenter_->ShowSimpleHint(text);
    else CustomDebug::Log("[CardsDataService] " + text);
}

void CardsDataService::BuildDefaultCards()
{
    // A new record, not a cleared one, so holders of the old record keep it unchanged. Both
    // callers run UpdateCache afterwards: with no default cards to add, the index would still
    // describe the old record.
    cardsVo_ = std::make_shared<Flow::CardsVo>();
    if (!content_.heroesGroup) return;
    std::set<std::string> seen;
    for (const Data::HeroesCard& entry : content_.heroesGroup->defaultPartyCards) {
        // A hero listed again keeps the count of its first entry.
        if (!seen.insert(entry.hero).second) continue;
        for (int i = 0; i < entry.count; ++i) {
            const std::uint32_t id = AddNewCard(entry.hero, true);
            // A refusal would repeat for each further copy of this hero, so the loop stops after
            // one error. In a fresh record, entries with counts 3 and 2 get the numbers 1 to 3 and
            // 4 to 5.
            if (id == 0) break;
            cardsVo_->Deck.push_back(id);
        }
    }
}

std::shared_ptr<Flow::CardsVo> CardsDataService::CreateDefaultCards()
{
    BuildDefaultCards();
    UpdateCache();
    return cardsVo_;
}

void CardsDataService::CheckLoadedCards()
{
    std::set<std::string> unknown;
    std::set<std::uint32_t> owned;
    for (const Data::CardVo& card : cardsVo_->Cards) {
        // Noted before the kind is checked, so a deck entry for a card of an unknown kind stays in
        // the deck.
        owned.insert(card.Id);
        if (!IsKnownKind(card.CardId) && unknown.insert(card.CardId).second)
            CustomDebug::LogWarning("[CardsDataService] The saved cards of kind '" + card.CardId +
                                    "' are neither a squad nor a spell of the content: they are kept, but not offered");
    }
    auto& deck = cardsVo_->Deck;
    for (std::uint32_t id : deck)
        if (!owned.count(id))
            CustomDebug::LogWarning("[CardsDataService] The saved deck names the card " + std::to_string(id) +
                                    ", which is not owned: it leaves the deck");
    // Keeps the order of the remaining entries: a deck of 4, 9, 2 without an owned card 9 becomes
    // 4, 2.
    deck.erase(std::remove_if(deck.begin(), deck.end(), [&](std::uint32_t id) { return !owned.count(id); }), deck.end());
}

void CardsDataService::SetLoadedData(const GameDataVo& gameData, bool /*useDefaultData*/)
{
    // The record is shared with the game data, not copied, so later changes in place show up there
    // too.
    cardsVo_ = gameData.CardsVo;
    if (!cardsVo_) {
        cardsVo_ = std::make_shared<Flow::CardsVo>();
        Reset();
    }
    // Runs before UpdateCache so that the squad service is handed a deck without entries for cards
    // that aren't owned.
    CheckLoadedCards();
    UpdateCache();
}

void CardsDataService::Reset()
{
    BuildDefaultCards();
    // The index and the squad service are brought up to date before the save and the announcement,
    // so subscribers that read the collection find the new set.
    UpdateCache();
    if (signalBus_) signalBus_->Fire<SignalSaveGame>();
    onExternalChange_->OnNext(Engine::Unit::Default);
}

const char* ToString(CardsDataService::UpgradeError error)
{
    switch (error) {
    case CardsDataService::UpgradeError::None: return "None";
    case CardsDataService::UpgradeError::SoftCurrency: return "SoftCurrency";
    case CardsDataService::UpgradeError::Shards: return "Shards";
    case CardsDataService::UpgradeError::DataError: return "DataError";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "";
}

} // namespace Brimrock::Flow

// The registered constructors are the two without a content argument; both end up reading the data
// hub's records.
BRIM_INTERFACE(Brimrock::Flow::ICardsDataService, "Brimrock.Flow")
BRIM_INTERFACE(Brimrock::Flow::IHintPresenter, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::CardsDataService, "Brimrock.Flow",
          .Implements<Brimrock::Flow::ICardsDataService, Brimrock::Flow::ISetLoadedData, Brimrock::Flow::IReset>()
              .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IPlayer>,
                    std::shared_ptr<Brimrock::Flow::IHintPresenter>>()
              .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IPlayer>>())
