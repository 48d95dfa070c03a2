// The player's card collection: hero cards (one kind per squad of the squads data) and
// spell cards, each owned card with its own number, its kind and its level; shards counted
// per kind; the deck of owned hero cards that decides which squads a battle offers.
//
// The service keeps the collection record of the saved game and changes it in place; the
// squad service is handed the cards and the live deck list whenever the collection is
// rebuilt. Granting cards and shards never saves (callers fire SignalSaveGame when they
// are done); an upgrade, a new deck and a reset save at once. Main thread only.
//
// A card kind that is neither a squad nor a spell of the content (a saved card of a kind
// the content dropped) stays in the collection and the record but is offered nowhere;
// new cards and shards of such a kind are refused with an error.
#pragma once

#include "framework/common/OrderedMap.h"
#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Unit.h"
#include "engine/types/Object.h"
#include "game/flow/CardsVo.h"
#include "game/flow/GameData.h"
#include "game/flow/IHintPresenter.h"
#include "game/combat/records/Spells.h"
#include "game/combat/records/Squads.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class SignalBus;
}

namespace Brimrock::Data {
class HeroesData;
class HeroesGroupData;
} // namespace Brimrock::Data

namespace Brimrock::Flow {

class IPlayer;

class ICardsDataService {
public:
    using CardIds = std::vector<std::uint32_t>;

    virtual ~ICardsDataService() = default;
    // 0: the collection changed outside the screens' own actions (developer menu, reset).
    virtual Engine::ObservablePtr<Engine::Unit> OnExternalChange() = 0;
    // 1: the collection record in use (an empty one until a record is loaded).
    virtual const std::shared_ptr<Flow::CardsVo>& CardsVo() const = 0;
    // 2: adds `count` shards of the kind (count may be negative) and grants a card of the
    // kind when none is owned; a new hero card joins the deck while the deck has room.
    // False, with an error and nothing changed, for a kind that is neither squad nor spell.
    virtual bool AddCardShards(const std::string& cardId, int count) = 0;
    // 3: shards of the kind, 0 when none.
    virtual int GetShardsCount(const std::string& cardId) const = 0;
    // 4: appends a new level-1 card of the kind and returns its number (the highest owned
    // number + 1); 0, with an error and nothing changed, for a kind that is neither squad
    // nor spell.
    virtual std::uint32_t AddNewCard(const std::string& cardId, bool updateCache) = 0;
    // 5: the first owned card of the kind in collection order, or none.
    virtual Data::CardVo* GetFirstCard(const std::string& cardId) = 0;
    // 6, 7: the live lists of the record.
    virtual std::vector<Data::CardVo>& GetCardsVo() = 0;
    virtual CardIds& GetDeckCardsIds() = 0;
    // 8: takes `ids` as the deck and saves. The screens edit GetDeckCardsIds() in place and
    // pass that list back; the squad service holds the same list, so it is not told.
    virtual void SetDeckCardsIds(const CardIds& ids) = 0;
    // 9: raises the card one level when CanUpgradeCard allows it, pays its costs and saves;
    // otherwise shows the reason as a hint (money or shards) and changes nothing.
    virtual bool IncreaseCardLevel(std::uint32_t id) = 0;
    // 10
    virtual bool CanIncreaseCardLevel(std::uint32_t id) const = 0;
    // 11: replaces the collection with the default set and returns it.
    virtual std::shared_ptr<Flow::CardsVo> CreateDefaultCards() = 0;
    // 12: the owned card with that number; a number not owned is a KeyNotFoundException.
    virtual Data::CardVo& GetCardVo(std::uint32_t id) = 0;
    // 13, 14: the kind is a spell (a squad) of the content.
    virtual bool IsSpellCard(const std::string& cardId) const = 0;
    virtual bool IsHeroCard(const std::string& cardId) const = 0;
};

// The content the service reads: taken once, at construction.
struct CardsContent {
    std::shared_ptr<const Data::SquadsData> squads;
    std::shared_ptr<const Data::Spell::SpellsData> spells;
    std::shared_ptr<const Data::HeroesData> heroes;           // upgrade tables
    std::shared_ptr<const Data::HeroesGroupData> heroesGroup; // default party, deck limit

    // The data hub's records (a missing one stays empty).
    static CardsContent FromDataHub();
};

class CardsDataService final : public Engine::Object,
                               public ICardsDataService,
                               public ISetLoadedData,
                               public IReset,
                               public Engine::IInitializable,
                               public Engine::IDisposable {
public:
    enum class UpgradeError {
        None = 0,         // the card can be upgraded now
        SoftCurrency = 1, // not enough soft currency
        Shards = 2,       // not enough shards of the card's kind
        DataError = 3,    // not owned, no upgrade row, or the card is at its final level
    };

    static constexpr int NewCardLevel = 1;
    // The developer menu's shards command adds this many.
    static constexpr int DeveloperShards = 10;

    // Without a hint presenter (a scene without the hint layer) the reasons are only logged.
    CardsDataService(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                     std::shared_ptr<IHintPresenter> uiViewHintPresenter);
    CardsDataService(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player);
    // Over content of the caller's (tests).
    CardsDataService(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                     std::shared_ptr<IHintPresenter> uiViewHintPresenter, CardsContent content);

    static std::string GetTextNotEnoughMoney() { return "Can't buy\nNot enough money"; }
    static std::string GetTextNotEnoughShards() { return "Can't buy\nNot enough shards"; }
    // The kind is a squad of the data hub's squads data, looked up anew.
    static bool IsSquad(const std::string& cardId);

    Engine::ObservablePtr<Engine::Unit> OnExternalChange() override { return onExternalChange_->AsObservable(); }
    const std::shared_ptr<Flow::CardsVo>& CardsVo() const override { return cardsVo_; }
    bool AddCardShards(const std::string& cardId, int count) override;
    int GetShardsCount(const std::string& cardId) const override;
    std::uint32_t AddNewCard(const std::string& cardId, bool updateCache) override;
    Data::CardVo* GetFirstCard(const std::string& cardId) override;
    std::vector<Data::CardVo>& GetCardsVo() override { return cardsVo_->Cards; }
    CardIds& GetDeckCardsIds() override { return cardsVo_->Deck; }
    void SetDeckCardsIds(const CardIds& ids) override;
    bool IncreaseCardLevel(std::uint32_t id) override;
    bool CanIncreaseCardLevel(std::uint32_t id) const override { return CanUpgradeCard(id) == UpgradeError::None; }
    std::shared_ptr<Flow::CardsVo> CreateDefaultCards() override;
    Data::CardVo& GetCardVo(std::uint32_t id) override;
    bool IsSpellCard(const std::string& cardId) const override { return spellsData_.Contains(cardId); }
    bool IsHeroCard(const std::string& cardId) const override { return squadsData_.Contains(cardId); }

    UpgradeError CanUpgradeCard(std::uint32_t id) const;

    // Puts the record's collection in use (the default set, saved at once, when the record
    // has none). A card of an unknown kind is named in one warning per kind; a deck entry
    // that names no owned card is dropped with a warning.
    void SetLoadedData(const GameDataVo& gameData, bool useDefaultData) override;
    // A fresh default set, saved, and announced on OnExternalChange.
    void Reset() override;

    // Follows the developer menu's add-shards and add-card commands.
    void Initialize() override;
    void Dispose() override { disposables_.Dispose(); }

private:
    // Rebuilds the card look-up and hands the cards and the live deck to the squad service.
    void UpdateCache();
    void BuildDefaultCards();
    bool IsKnownKind(const std::string& cardId) const { return IsHeroCard(cardId) || IsSpellCard(cardId); }
    // Refuses a kind the content does not know, with an error naming `what`.
    bool CheckKind(const std::string& cardId, const char* what) const;
    void ShowHint(const std::string& text) const;
    void CheckLoadedCards();
    void DeveloperChange(bool changed);

    std::shared_ptr<Engine::SignalBus> signalBus_;
    std::shared_ptr<IPlayer> player_;
    std::shared_ptr<IHintPresenter> uiViewHintPresenter_;
    CardsContent content_;
    Engine::CompositeDisposable disposables_;
    Engine::SubjectPtr<Engine::Unit> onExternalChange_;
    std::shared_ptr<Flow::CardsVo> cardsVo_;
    // Owned cards by number, as places in the record's list: cards are only ever appended
    // between two rebuilds, so a place stays valid when the list grows.
    std::map<std::uint32_t, std::size_t> cardsCache_;
    Corvel::OrderedMap<std::string, Data::SquadCard> squadsData_;
    Corvel::OrderedMap<std::string, Data::Spell::SpellPtr> spellsData_;
};

const char* ToString(CardsDataService::UpgradeError error);

// Hands the collection's cards and its deck list to the squad service. The deck goes over
// as a view of the record's own list, so later edits of the list in place reach the squad
// without another hand-over.
void HandCardsToSquad(const std::shared_ptr<CardsVo>& cards);

} // namespace Brimrock::Flow
