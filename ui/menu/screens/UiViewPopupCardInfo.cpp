/*
 * Fills two windows from the player's owned cards and the game's card tables. Both presenters work
 * by card number: each fill finds the card again in the card service, then joins it with the squad
 * or spell definitions kept since Initialize and with the upgrade rows for its level. In the
 * popup, UpdateData is the single refresh path: opening, deck clicks and a successful upgrade all
 * end in it, and the stored id tells the button handlers which card they act on. Initialize has to
 * run first, since it loads the definitions and connects the buttons.
 */
#include "ui/menu/screens/UiViewPopupCardInfo.h"

#include "engine/content/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/rx/AddTo.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/combat/records/Squads.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/CollectionExtensions.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/core/ISoundService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/UiViewExtensions.h"
#include "ui/menu/screens/internal/ViewParts.h"

#include <algorithm>

namespace Brimrock::Ui {

using Corvel::CustomDebug;
using namespace Internal;

namespace {

// The upgrade rows of a card's level and of the next one, and whether the level is its
// last. Spells have no upgrade table and get none (without the table's warning).
struct UpgradeRows {
    // Either row can be null, so readers test the pointer before using it. The current row also
    // carries the money and shards that the next upgrade costs.
    const Data::SquadCardUpgrade* current = nullptr;
    const Data::SquadCardUpgrade* next = nullptr;
    // Read only together with a current row; the default stands when LookUpRows returns early.
    bool isFinal = true;
};

UpgradeRows LookUpRows(const Data::CardVo& card, bool isSpell)
{
    UpgradeRows rows;
    auto heroes = Data::DataHub::Instance().Heroes();
    // A negative level only comes from a damaged record; it has no row.
    if (!heroes || isSpell || card.Level < 0) return rows;
    // The card's level picks the rows directly: a card at level 3 gets the rows for 3 and 4, and
    // the difference between them is the gain on show.
    rows.current = heroes->GetUpgradeInfoForLevel(card.CardId, card.Level);
    rows.next = heroes->GetUpgradeInfoForLevel(card.CardId, card.Level + 1);
    rows.isFinal = heroes->IsFinalUpgrade(card.CardId, card.Level);
    return rows;
}

// "+" and the gain, or empty without a next row.
std::string Gain(const Data::SquadCardUpgrade* current, const Data::SquadCardUpgrade* next,
                 int Data::SquadCardUpgrade::*value)
{
    // The member pointer lets health and damage share this function: 100 now and 120 in the next
    // row give "+20". With either row null the caller gets empty text for its label.
    if (!current || !next) return {};
    return "+" + std::to_string(next->*value - current->*value);
}

std::string LevelText(int level) { return "Level " + std::to_string(level); }

const char* RarityName(Data::CardRarity rarity)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a rarity is added. A value outside the named ones falls through to the empty text
    // below.
    switch (rarity) {
    case Data::CardRarity::None: return "None";
    case Data::CardRarity::Common: return "Common";
    case Data::CardRarity::Good: return "Good";
    case Data::CardRarity::Rare: return "Rare";
    case Data::CardRarity::Epic: return "Epic";
    case Data::CardRarity::Legendary: return "Legendary";
    }
    return "";
}

} // namespace

// The result points into the card service's own vector, so writing through it changes the player's
// card, and it goes stale once that vector grows or is reordered. Use it at once or copy the card,
// as the popup's UpdateData does.
Data::CardVo* FindOwnedCard(Flow::ICardsDataService& cards, std::uint32_t id)
{
    std::vector<Data::CardVo>& owned = cards.GetCardsVo();
    auto it = std::find_if(owned.begin(), owned.end(), [id](const Data::CardVo& card) { return card.Id == id; });
    return it != owned.end() ? &*it : nullptr;
}

// --- card info view ---

void UiViewPopupCardInfo::SetIsCardInDeck(bool value)
{
    // One flag drives both buttons in opposite directions, so a card in the deck offers removal
    // and one outside it offers adding.
    SetShown(ButtonRemoveFromDeck, value);
    SetShown(ButtonAddToDeck, !value);
}

void UiViewPopupCardInfo::SetCardUpgraded(bool value)
{
    ShowLevelUpLook(value, defaultLevelUpArrow.Get(), cardLevelUpAvailableArrow.Get(), defaultLevelUpBar.Get(),
                    cardLevelUpAvailableBar.Get(), sliderProgress.Get());
}

void UiViewPopupCardInfo::SetShardsProgress(int current, int target)
{
    ShowShardsProgress(current, target, {shards.Get(), shardsHire.Get()}, sliderProgress.Get());
}

void UiViewPopupCardInfo::SetBackgrounds(Data::CardRarity value) { ShowRarity(value, rarityBackgrounds); }

std::string UiViewPopupCardInfo::MissingParts() const
{
    // Only these three parts are reported by name. Other buttons may be absent, because Subscribe
    // passes over an empty handle.
    return MissingFields({}, {{static_cast<bool>(card), "card"},
                              {static_cast<bool>(ButtonUpgrade), "ButtonUpgrade"},
                              {static_cast<bool>(ButtonClose), "ButtonClose"}});
}

// --- upgrade result ---

std::string UiViewCardsUpgrade::MissingParts() const
{
    return MissingFields(UiViewCanvasGroup::MissingParts(), {{static_cast<bool>(ButtonClose), "ButtonClose"},
                                                             {static_cast<bool>(TextLevel), "TextLevel"}});
}

UiViewCardsUpgradePresenter::UiViewCardsUpgradePresenter(std::shared_ptr<Flow::ICardsDataService> cards)
    : cardsDataService(std::move(cards))
{
}

void UiViewCardsUpgradePresenter::Initialize()
{
    UiPresenter::Initialize();
    // Loaded once and held by this presenter, so UpdateData needs no hub look-up for the name and
    // icon. Without a squad table the map stays empty and those two parts keep what they show.
    if (auto squads = Data::DataHub::Instance().Squads()) squadsData = squads->GetCardsInfoAsDictionary();
    if (UiViewCardsUpgrade* view = View())
        if (Engine::Button* close = view->ButtonClose.Get())
            Engine::AddTo(close->OnClickAsObservable()->Subscribe([this](Engine::Unit) { Hide(); }), Disposables);
    Hide();
}

void UiViewCardsUpgradePresenter::Open(std::uint32_t cardNumber)
{
    // The fill comes before Show, so the window appears with the new card's values already in
    // place.
    if (UiViewCardsUpgrade* view = View()) view->GetTransform()->SetAsLastSibling();
    UpdateData(cardNumber);
    Show();
}

void UiViewCardsUpgradePresenter::UpdateData(std::uint32_t cardNumber)
{
    UiViewCardsUpgrade* view = View();
    Data::CardVo* card = cardsDataService ? FindOwnedCard(*cardsDataService, cardNumber) : nullptr;
    if (!view || !card) return;
    const UpgradeRows rows = LookUpRows(*card, cardsDataService->IsSpellCard(card->CardId));
    // Sent from the fill itself, so each call that finds its card reports one upgrade. Calling
    // UpdateData merely to refresh the labels would report the same upgrade again.
    SendUpgradeHeroAnalytics(*card);
    if (const Data::SquadCard* squad = squadsData.Find(card->CardId)) {
        SetText(view->TextCharacter, squad->Name());
        if (Engine::Image* icon = view->ImageCharacterIcon.Get()) icon->sprite = squad->Icon();
    }
    // With 3 shards owned and a row that asks for 10 the bar reads "3/10". Without a row these
    // three labels stay untouched, while the gain labels below are still written, as empty text.
    if (rows.current) {
        SetText(view->TextProgressBar, std::to_string(cardsDataService->GetShardsCount(card->CardId)) + "/" +
                                           std::to_string(rows.current->shards));
        SetText(view->TextHeals, std::to_string(rows.current->Health));
        SetText(view->TextDamage, std::to_string(rows.current->Damage));
    }
    SetText(view->TextLevel, "Lvl " + std::to_string(card->Level));
    SetText(view->TextHealsUp, Gain(rows.current, rows.next, &Data::SquadCardUpgrade::Health));
    SetText(view->TextDamageUp, Gain(rows.current, rows.next, &Data::SquadCardUpgrade::Damage));
}

void UiViewCardsUpgradePresenter::SendUpgradeHeroAnalytics(const Data::CardVo& playerCard)
{
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    Modules::General::EventParameters parameters;
    // The id is lowered so the event carries one spelling whatever the case in the card data. The
    // level is the one after the upgrade: going from 4 to 5 reports "5".
    parameters.Add("hero", Flow::CollectionExtensions::ToLowerInvariant(playerCard.CardId));
    parameters.Add("hero_level", std::to_string(playerCard.Level));
    events->AnalyticsEvent().SendCustomAnalyticsEvent(
        std::make_shared<Services::Analytics::CustomEventData>(HeroUpgradeEvent, std::move(parameters)));
}

// --- card info presenter ---

UiViewPopupCardInfoPresenter::UiViewPopupCardInfoPresenter(std::shared_ptr<Flow::ICardsDataService> cards,
                                                           std::shared_ptr<UiViewCardsUpgradePresenter> upgrade)
    : cardsDataService(std::move(cards)),
      cardsUpgradePresenter(std::move(upgrade)),
      onAddClick(std::make_shared<Engine::Subject<std::uint32_t>>()),
      onRemoveClick(std::make_shared<Engine::Subject<std::uint32_t>>()),
      onUpgrade(std::make_shared<Engine::Subject<std::uint32_t>>())
{
}

// Resolves the handle once, at wiring time, and skips a missing button. The inner lambda drops the
// click's empty value so that handlers can be plain functions, and adding the subscription to
// Disposables ties it to this presenter, which the handlers capture by bare pointer.
void UiViewPopupCardInfoPresenter::Subscribe(const Engine::Handle<Engine::Button>& button, std::function<void()> action)
{
    if (Engine::Button* live = button.Get())
        Engine::AddTo(live->OnClickAsObservable()->Subscribe([action = std::move(action)](Engine::Unit) { action(); }),
                      Disposables);
}

void UiViewPopupCardInfoPresenter::Initialize()
{
    UiPresenter::Initialize();
    UiViewPopupCardInfo* view = View();
    if (!view) return;
    Pellik::UiEffects::UiViewExtensions::EnableButtonEffects(view);
    Hide();
    auto& data = Data::DataHub::Instance();
    if (auto squads = data.Squads()) squadsData = squads->GetCardsInfoAsDictionary();
    if (auto spells = data.Spell()) spellsData = spells->GetCardsInfoAsDictionary();
    Subscribe(view->ButtonClose, [this] { Hide(); });
    Subscribe(view->ButtonBackPanel, [this] { Hide(); });
    // The handlers read id at click time, so one subscription serves whichever card is open. The
    // publish comes before the refresh because subscribers change the deck during OnNext; in the
    // other order UpdateData would read the old deck and leave the wrong button on show.
    Subscribe(view->ButtonAddToDeck, [this] {
        onAddClick->OnNext(id);
        UpdateData(id);
    });
    Subscribe(view->ButtonRemoveFromDeck, [this] {
        onRemoveClick->OnNext(id);
        UpdateData(id);
    });
    Subscribe(view->ButtonUpgrade, [this] { UpgradeClick(); });
    Subscribe(view->ButtonHire, [this] { CustomDebug::Log("Hire " + std::to_string(id)); });
}

void UiViewPopupCardInfoPresenter::Show(std::uint32_t cardNumber)
{
    // On top, as every popup: entering the menu moves the menu's screens to the front.
    if (UiViewPopupCardInfo* view = View()) view->GetTransform()->SetAsLastSibling();
    // The base overload without arguments, made visible by the using declaration in the class;
    // this is not a recursive call.
    Show();
    UpdateData(cardNumber);
}

std::string UiViewPopupCardInfoPresenter::GetDescription(const std::string& squadId)
{
    // The key is the card id plus the postfix, so "Archer" looks up "Archer_CardDescription", and
    // the id is also passed as an argument for the text. UpdateData calls this for spells too,
    // despite the parameter's name.
    return Translate(squadId + CardDescriptionPostfix, Pellik::LocalizationArgs(std::vector<Pellik::LocalizationArg>{squadId}));
}

void UiViewPopupCardInfoPresenter::UpdateData(std::uint32_t cardNumber)
{
    // Stored ahead of the checks because the button handlers take their card number from here.
    id = cardNumber;
    UiViewPopupCardInfo* view = View();
    Data::CardVo* owned = cardsDataService ? FindOwnedCard(*cardsDataService, cardNumber) : nullptr;
    if (!view || !owned) return;
    // A copy, so the service calls further down cannot leave this method holding a pointer into a
    // changed vector.
    const Data::CardVo card = *owned;
    const bool isSpell = cardsDataService->IsSpellCard(card.CardId);
    const UpgradeRows rows = LookUpRows(card, isSpell);

    const Data::SquadCard* squad = squadsData.Find(card.CardId);
    const Data::ICard* definition = squad;
    // A spell entry takes precedence over a squad with the same id. The definition then no longer
    // equals the squad pointer, which is how the squad-only block below recognises its case.
    if (const Data::Spell::SpellPtr* spell = spellsData.Find(card.CardId); spell && *spell) definition = spell->get();
    UiViewCardItem* tile = view->card.Get();
    if (definition) {
        if (tile) {
            if (Engine::Image* icon = tile->icon.Get()) icon->sprite = definition->Icon();
            SetText(tile->level, LevelText(card.Level));
            tile->SetFrame(definition->Rarity());
        }
        SetText(view->cardName, definition->Name());
        SetText(view->rarity, RarityName(definition->Rarity()));
    }
    SetShown(view->ButtonsContainer, !isSpell);
    SetShown(view->StatsContainer, !isSpell);
    if (!isSpell && rows.current) {
        SetText(view->power, std::to_string(rows.current->power));
        // At the last level there is nothing to buy, so the price is a dash and the shard target
        // is 0. Otherwise both come from the current row: 4 owned shards of 10 needed are passed
        // on as 4 and 10.
        SetText(view->upgradePrice, rows.isFinal ? std::string("-") : std::to_string(rows.current->money));
        view->SetShardsProgress(cardsDataService->GetShardsCount(card.CardId), rows.isFinal ? 0 : rows.current->shards);
    }
    if (definition) {
        SetText(view->description, GetDescription(definition->Id()));
        view->SetBackgrounds(definition->Rarity());
    }
    const auto& deck = cardsDataService->GetDeckCardsIds();
    // The deck is searched by card number, not by the CardId that names the kind of card.
    view->SetIsCardInDeck(std::find(deck.begin(), deck.end(), cardNumber) != deck.end());
    // One answer sets both the dimming and the level-up look, so the two cannot disagree.
    const bool canUpgrade = cardsDataService->CanIncreaseCardLevel(cardNumber);
    if (Engine::CanvasGroup* group = view->ButtonUpgradeCanvas.Get()) group->alpha = canUpgrade ? 1.0f : 0.5f;
    view->SetCardUpgraded(canUpgrade);
    // True only for a squad that no spell entry replaced, so squad is non-null inside.
    if (definition == squad && squad) {
        SetText(view->unitsCount, std::to_string(squad->UnitsCount()));
        if (rows.current) {
            SetText(view->health, std::to_string(rows.current->Health));
            SetText(view->damage, std::to_string(rows.current->Damage));
        }
        SetText(view->healthIncrease, Gain(rows.current, rows.next, &Data::SquadCardUpgrade::Health));
        SetText(view->damageIncrease, Gain(rows.current, rows.next, &Data::SquadCardUpgrade::Damage));
    }
    SetShown(view->sliderProgress, !isSpell);
    if (tile) SetShown(tile->level, !isSpell);
}

void UiViewPopupCardInfoPresenter::UpgradeClick()
{
    // The service decides and applies the upgrade; on a refusal nothing below runs. After a
    // success the popup is refreshed before subscribers hear of it, and the result window opens
    // last so that it ends up in front.
    if (!cardsDataService || !cardsDataService->IncreaseCardLevel(id)) return;
    if (auto sound = Services::ServicesHub::Instance().SoundService()) sound->PlaySound(UpgradeSound, Engine::Vector3::zero);
    UpdateData(id);
    onUpgrade->OnNext(id);
    if (cardsUpgradePresenter) cardsUpgradePresenter->Open(id);
}

} // namespace Brimrock::Ui

// Each Ctor list repeats its presenter's constructor parameters in order, so a change to one needs
// the same change in the other.
BRIM_COMPONENT(Brimrock::Ui::UiViewPopupCardInfo, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewCardsUpgrade, "Brimrock.Ui", .Base<Pellik::UiViewCanvasGroup>())
BRIM_TYPE(Brimrock::Ui::UiViewCardsUpgradePresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Brimrock::Flow::ICardsDataService>>())
BRIM_TYPE(Brimrock::Ui::UiViewPopupCardInfoPresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Brimrock::Flow::ICardsDataService>,
                std::shared_ptr<Brimrock::Ui::UiViewCardsUpgradePresenter>>())
