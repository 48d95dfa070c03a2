/*
 * Runs one card offer from request to pick. A request stores the offer's kind in the squad service
 * and shows the view; showing leads to Open, which draws the cards, builds their tiles and, for a
 * spell offer, slows the game. A click fades the view out and hides it, which leads to Close and
 * the return to normal speed, and then the picked card is published. The definitions loaded by
 * Initialize must be in place before an offer is drawn or forced. The time-scale tween and the
 * list of enabled views are shared across the process, while the tiles, click subscriptions and
 * hold belong to one presenter.
 */
#include "ui/ingame/UiViewsIngameCardSelect.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/tween/Tweens.h"
#include "engine/content/Serialization.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/Collections.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/combat/records/Squads.h"
#include "game/flow/GameSignals.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/UiViewExtensions.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/internal/MissingParts.h"

#include <algorithm>

namespace Brimrock::Ui {

using Corvel::CustomDebug;

namespace {

// Fade length for a presenter that was given no UiSettings.
constexpr float DefaultDelayHideSeconds = 0.2f;

// The one time-scale tween of the process: every presenter's offers share it.
Engine::TweenPtr& SlowDownTween()
{
    static Engine::TweenPtr tween;
    return tween;
}

// The vector is allocated once and never deleted, so a view disabled during static destruction
// still finds it. It keeps handles rather than raw pointers, which lets a destroyed view be
// recognised as dead.
std::vector<Engine::Handle<UiViewsIngameCardSelect>>& ShownViews()
{
    static auto* views = new std::vector<Engine::Handle<UiViewsIngameCardSelect>>();
    return *views;
}

// Closing an offer returns to this speed rather than to a fixed 1, so a speed set in the developer
// menu outlives the offer. Without that service the result is 1.
float DeveloperTimeScale()
{
    auto ua = Services::ServicesHub::Instance().UaService();
    return ua ? ua->UaDebug().TimeScale() : 1.0f;
}

} // namespace

std::string UiViewsIngameCardSelect::MissingParts() const
{
    return Internal::MissingFields(UiViewCanvasGroup::MissingParts(),
                                   {{static_cast<bool>(CollectionUIViewCardItem), "CollectionUIViewCardItem"}});
}

void UiViewsIngameCardSelect::OnEnable()
{
    UiViewCanvasGroup::OnEnable();
    auto& views = ShownViews();
    const Engine::Handle<UiViewsIngameCardSelect> self(this);
    // A view already listed is not added again and keeps its place, so Shown never returns the
    // same view twice.
    if (std::find(views.begin(), views.end(), self) == views.end()) views.push_back(self);
}

void UiViewsIngameCardSelect::OnDisable()
{
    const Engine::Handle<UiViewsIngameCardSelect> self(this);
    // Dead handles are swept out along with this view, so views that went away without being
    // removed do not pile up.
    std::erase_if(ShownViews(), [&](const auto& h) { return h == self || !h.IsAlive(); });
    UiViewCanvasGroup::OnDisable();
}

// The pointers are borrowed from the handles and stay valid only as long as the views do; ask
// again rather than keep them.
std::vector<UiViewsIngameCardSelect*> UiViewsIngameCardSelect::Shown()
{
    std::vector<UiViewsIngameCardSelect*> shown;
    for (const auto& h : ShownViews())
        if (UiViewsIngameCardSelect* view = h.Get(); view && view->IsActiveAndEnabled()) shown.push_back(view);
    return shown;
}

Engine::Button* UiViewsIngameCardSelect::FirstCardButton() const
{
    const ::Brimrock::Ui::CollectionUIViewCardItem* collection = CollectionUIViewCardItem.Get();
    if (!collection || !collection->GetGameObject()->ActiveInHierarchy()) return nullptr;
    for (const auto& item : collection->GetItems()) {
        // The first live tile is the first of the offer, shown or not.
        const UiViewCardItem* tile = item.Get();
        if (!tile) continue;
        Engine::Button* button = tile->cardButton.Get();
        // The search ends at this tile even when its button is missing or inactive. With three
        // tiles of which the first is inactive, the result is nullptr, not the second tile's
        // button.
        return button && button->GetGameObject()->ActiveInHierarchy() ? button : nullptr;
    }
    return nullptr;
}

UiViewsIngameCardSelectPresenter::UiViewsIngameCardSelectPresenter(
    std::shared_ptr<Data::UiSettings> uiSettings, std::shared_ptr<UiViewsIngameMainPresenter> hudPresenter,
    std::shared_ptr<Character::IHeroesGroupService> heroesGroup)
    : uiSettings(std::move(uiSettings)), hudPresenter(std::move(hudPresenter)), heroesGroup(std::move(heroesGroup))
{
}

// Covers a presenter destroyed without Dispose. After Dispose this does nothing, because
// DisposeHold resets the pointer.
UiViewsIngameCardSelectPresenter::~UiViewsIngameCardSelectPresenter() { DisposeHold(); }

void UiViewsIngameCardSelectPresenter::Initialize()
{
    UiPresenter::Initialize();
    auto& data = Data::DataHub::Instance();
    // Offers, forced ones included, keep raw pointers to definitions owned by these two maps.
    // Refilling a map while an offer is in use would leave those pointers dangling. If the hub has
    // no such record, the map stays empty and no card of that kind can be offered.
    if (auto squads = data.Squads()) squadsData = squads->GetCardsInfoAsDictionary();
    if (auto spells = data.Spell()) spellsData = spells->GetCardsInfoAsDictionary();
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) { Open(); }), Disposables);
    Engine::AddTo(OnHide()->Subscribe([this](Pellik::UiPresenter<>*) { Close(); }), Disposables);
    Hide();
}

void UiViewsIngameCardSelectPresenter::Dispose()
{
    DisposeHold();
    cardSubscriptions.Clear();
    UiPresenter::Dispose();
}

// The result is a borrowed pointer and may be null. The hub is asked on each call, so a service
// that appears there later is still picked up.
Character::IHeroesGroupService* UiViewsIngameCardSelectPresenter::HeroesGroup() const
{
    return heroesGroup ? heroesGroup.get() : Services::ServicesHub::Instance().HeroesGroupService().get();
}

void UiViewsIngameCardSelectPresenter::ShowOffer(CardPopupType type)
{
    if (IsShow()) return;
    // The kind has to be stored before Show, because Open and CreateCards read it back from the
    // squad service instead of receiving it as an argument.
    if (Character::IHeroesGroupService* squad = HeroesGroup()) squad->SetCardPopupType(type);
    Show();
}

void UiViewsIngameCardSelectPresenter::Open()
{
    UiViewsIngameCardSelect* view = View();
    if (!view) return;
    view->GetTransform()->SetAsLastSibling();
    // Close leaves the old tiles in place and CreateCards only adds, so without this the previous
    // offer's cards would stand beside the new ones.
    ClearCards();
    // Leaving here, before the slowing starts, keeps an offer with nothing to pick from slowing
    // the game.
    if (!CreateCards()) {
        Hide();
        if (SignalBus()) SignalBus()->Fire(Flow::SignalAllowedPlayerInput(true));
        return;
    }
    Character::IHeroesGroupService* squad = HeroesGroup();
    if (squad) squad->ShowHealthBar(true);
    // Hero offers end here at normal speed. The stored kind decides, not the cards: forced spells
    // shown under a hero request do not slow the game either.
    if (!squad || squad->CardPopupType() == CardPopupType::Heroes) return;

    auto ui = Data::DataHub::Instance().Ui();
    const float slowing = ui ? ui->TimeSlowing() : 0.3f;
    TweenTimeScale(slowing, ui ? ui->TimeSlowingDuration() : 0.5f);
    // A game that stood still when the offer opened would stay still under a tween that
    // starts from 0: the hold keeps it at the slowed speed. It runs after the frame's tween
    // step, so its value is the one the next frame plays at.
    if (Engine::Time::TimeScale() == 0.0f) {
        // At most one hold may run, so an older one is ended before its pointer is overwritten.
        DisposeHold();
        updateDisposable =
            Engine::Observable::EveryLateUpdate()->Subscribe([slowing](std::int64_t) { Engine::Time::SetTimeScale(slowing); });
    }
}

void UiViewsIngameCardSelectPresenter::Close()
{
    // The hold must end before the tween starts. Otherwise it would overwrite the tween's value
    // each frame and the game would stay slowed.
    DisposeHold();
    TweenTimeScale(DeveloperTimeScale(), RestoreDuration);
    if (Character::IHeroesGroupService* squad = HeroesGroup()) squad->ShowHealthBar(false);
}

void UiViewsIngameCardSelectPresenter::DisposeHold()
{
    if (updateDisposable) updateDisposable->Dispose();
    updateDisposable.reset();
}

// The start value is read from the current time scale, so a new tween carries on from where the
// killed one stopped: closing while the speed is at 0.6 goes from 0.6 to the target without a
// jump. Running on unscaled time lets it progress even at a time scale of 0. The callbacks capture
// nothing, so the tween may outlive the presenter that started it.
void UiViewsIngameCardSelectPresenter::TweenTimeScale(float to, float duration)
{
    Engine::TweenPtr& tween = SlowDownTween();
    // Two live tweens would both write the time scale, each undoing the other's value.
    if (tween) tween->Kill();
    tween = Engine::Tweens::To([] { return Engine::Time::TimeScale(); }, [](float value) { Engine::Time::SetTimeScale(value); },
                               to, duration)
                ->SetEase(Engine::Ease::OutCubic)
                ->SetUpdate(true);
}

void UiViewsIngameCardSelectPresenter::ClearCards()
{
    cardSubscriptions.Clear();
    if (UiViewsIngameCardSelect* view = View())
        if (CollectionUIViewCardItem* collection = view->CollectionUIViewCardItem.Get()) collection->Clear();
}

bool UiViewsIngameCardSelectPresenter::CreateCards()
{
    UiViewsIngameCardSelect* view = View();
    Character::IHeroesGroupService* squad = HeroesGroup();
    Offer cards;
    if (view && squad)
        cards = squad->CardPopupType() == CardPopupType::Heroes ? CreateHeroesCards(view->defaultCardsCount) : GetSpellsCards();
    // A forced set replaces the drawn cards only after the draw was made, so the random generator
    // advances as for a normal offer. It is used up here; an empty set is ignored and the drawn
    // offer stands.
    if (forcedCards && !forcedCards->empty()) {
        cards = *forcedCards;
        forcedCards.reset();
    }
    CollectionUIViewCardItem* collection = view ? view->CollectionUIViewCardItem.Get() : nullptr;
    if (cards.empty() || !collection) {
        CustomDebug::LogError(EmptyOfferError);
        return false;
    }
    // Slots decide which cards are drawn, not where they appear. Cards of equal order keep their
    // draw order: sort orders 2, 1, 2 become 1, then the first 2, then the second. The comparison
    // needs non-null definitions, which the lookups that fill an offer provide.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const OfferCard& a, const OfferCard& b) { return a.second->SortOrder() < b.second->SortOrder(); });
    for (const auto& [id, card] : cards) InitBaseCard(*collection->AddItem(), *card, id);
    return true;
}

// Draws without repetition from the deck cards that have a squad definition, minus those already
// selected.
UiViewsIngameCardSelectPresenter::Offer UiViewsIngameCardSelectPresenter::CreateHeroesCards(int count)
{
    Offer offer;
    Character::IHeroesGroupService* squad = HeroesGroup();
    if (!squad) return offer;
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t id : squad->Deck())
        if (squadsData.Contains(GetCardId(id))) candidates.push_back(id);
    // Each selected card removes one entry only: a deck of 4, 7, 7 with 7 selected once leaves 4,
    // 7.
    for (std::uint32_t picked : squad->SelectedCards())
        if (auto at = std::find(candidates.begin(), candidates.end(), picked); at != candidates.end()) candidates.erase(at);
    // Too few candidates shorten the offer: a count of 3 with two candidates gives two cards.
    for (int i = 0; i < count && !candidates.empty(); ++i) {
        const std::uint32_t id = TakeRandomElement(candidates);
        offer.emplace_back(id, squadsData.Find(GetCardId(id)));
    }
    return offer;
}

// Fills the slots by fixed roles: 0 for a hero card, 1 and 2 for spells. A slot with nothing to
// give is skipped, so the offer may be shorter than defaultCardsCount, and a count above 3 adds
// nothing.
UiViewsIngameCardSelectPresenter::Offer UiViewsIngameCardSelectPresenter::GetSpellsCards()
{
    Offer offer;
    Character::IHeroesGroupService* squad = HeroesGroup();
    UiViewsIngameCardSelect* view = View();
    if (!squad || !view) return offer;
    std::vector<std::uint32_t> permanent;
    std::vector<std::uint32_t> nonPermanent;
    for (const auto& [id, card] : squad->Cards()) {
        const Data::Spell::SpellPtr* spell = spellsData.Find(card.CardId);
        // The squad's collection holds squad cards too; they have no spell definition and are
        // passed over.
        if (!spell) continue;
        ((*spell)->IsPermanent() ? permanent : nonPermanent).push_back(id);
    }
    auto group = Data::DataHub::Instance().HeroesGroup();
    // Slot 1 prefers a one-off spell, slot 2 a permanent one; each falls back on the other list.
    auto takeSpell = [&](std::vector<std::uint32_t>& first, std::vector<std::uint32_t>& second) {
        // This is a reference, so the draw removes the card from the real list and the next slot
        // cannot repeat it. With no one-off spells and permanent ones 5 and 9, slot 1 may take 9
        // and slot 2 is then left with 5.
        std::vector<std::uint32_t>& from = first.empty() ? second : first;
        if (from.empty()) return;
        const std::uint32_t id = TakeRandomElement(from);
        offer.emplace_back(id, spellsData.Find(GetCardId(id))->get());
    };
    for (int slot = 0; slot < view->defaultCardsCount; ++slot) {
        if (slot == 0) {
            // The hero card needs the setting and room under the limit: with a limit of 2, one
            // selected card still allows it and two do not.
            if (group && group->showHeroCardInSpellsPopup &&
                static_cast<int>(squad->SelectedCards().size()) < group->maxHeroesCardsInSpells) {
                const Offer hero = CreateHeroesCards(1);
                offer.insert(offer.end(), hero.begin(), hero.end());
            }
        } else if (slot == 1) {
            takeSpell(nonPermanent, permanent);
        } else if (slot == 2) {
            takeSpell(permanent, nonPermanent);
        }
    }
    return offer;
}

// The list must not be empty, since erasing at end() is undefined; the callers check this first.
std::uint32_t UiViewsIngameCardSelectPresenter::TakeRandomElement(std::vector<std::uint32_t>& list)
{
    const std::uint32_t chosen = Corvel::ArrayExtension::RandomObject(list);
    list.erase(std::find(list.begin(), list.end(), chosen));
    return chosen;
}

void UiViewsIngameCardSelectPresenter::InitBaseCard(UiViewCardItem& item, const Data::ICard& card, std::uint32_t id)
{
    if (Engine::Image* icon = item.icon.Get()) icon->sprite = card.Icon();
    if (Engine::Text* level = item.level.Get()) {
        const auto& cards = HeroesGroup()->Cards();
        const auto owned = cards.find(id);
        // A card missing from the squad's collection is shown as level 1.
        level->text = "Level " + std::to_string(owned != cards.end() ? owned->second.Level : 1);
    }
    if (Engine::Slider* progress = item.progressBar.Get()) progress->GetGameObject()->SetActive(false);
    item.SetFrame(card.Rarity());
    // The id is captured by value because the offer is gone by the time of the click. Keeping the
    // subscription in cardSubscriptions lets ClearCards and Dispose cut it before the captured
    // presenter goes away.
    if (Engine::Button* button = item.cardButton.Get())
        cardSubscriptions.Add(button->OnClickAsObservable()->Subscribe([this, id](Engine::Unit) { SelectCard(id); }));
    Pellik::UiEffects::UiViewExtensions::EnableButtonEffects(&item);
}

void UiViewsIngameCardSelectPresenter::SelectCard(std::uint32_t id)
{
    // The buttons stay subscribed during the fade, so a second click, on the same tile or another,
    // is dropped here and one offer publishes one pick.
    if (cardSelected) return;
    cardSelected = true;
    HideWithAnimation([this, id] {
        // The view is already hidden at this point. The flag is cleared before the event goes out,
        // so a handler that opens the next offer at once gets one that accepts clicks.
        cardSelected = false;
        if (auto events = Services::ServicesHub::Instance().EventsService()) events->LevelEvents().CardPicked(id);
        if (hudPresenter) hudPresenter->Show();
    });
}

void UiViewsIngameCardSelectPresenter::HideWithAnimation(Pellik::UiCallback complete)
{
    UiViewsIngameCardSelect* view = View();
    // With no view there is nothing to fade, but the callback still runs so that a caller waiting
    // for it is not left hanging.
    if (!view) {
        if (complete) complete();
        return;
    }
    const float duration = uiSettings ? uiSettings->DelayHideSeconds() : DefaultDelayHideSeconds;
    Pellik::UiEffects::UiViewExtensions::FadeOut(view, duration, [this, complete = std::move(complete)] {
        Hide();
        if (complete) complete();
    });
}

// Owned cards are identified by number and definitions by string; this translates the first into
// the second for the lookups in squadsData and spellsData.
std::string UiViewsIngameCardSelectPresenter::GetCardId(std::uint32_t id)
{
    Character::IHeroesGroupService* squad = HeroesGroup();
    if (!squad) return {};
    const auto& cards = squad->Cards();
    const auto owned = cards.find(id);
    if (owned == cards.end()) {
        CustomDebug::LogError("[UiViewsIngameCardSelectPresenter] The owned card " + std::to_string(id) +
                              " is not in the squad's collection: it is left out");
        return {};
    }
    return owned->second.CardId;
}

// Cards are resolved right away, so the definitions must be loaded and the squad must already own
// them. A new call replaces a set still waiting, and defaultCardsCount does not limit its size.
void UiViewsIngameCardSelectPresenter::SetForcedCards(const std::vector<std::uint32_t>& cards)
{
    forcedCards.emplace();
    for (std::uint32_t id : cards) {
        const bool taken = std::any_of(forcedCards->begin(), forcedCards->end(),
                                       [id](const OfferCard& entry) { return entry.first == id; });
        // Repeated ids count once: 3, 3, 8 gives an offer of 3 and 8.
        if (taken) continue;
        const std::string cardId = GetCardId(id);
        if (const Data::Spell::SpellPtr* spell = spellsData.Find(cardId))
            forcedCards->emplace_back(id, spell->get());
        else if (const Data::SquadCard* squadCard = squadsData.Find(cardId))
            forcedCards->emplace_back(id, squadCard);
    }
}

} // namespace Brimrock::Ui

// Default arguments are not part of a C++ constructor's type, so the presenter's one-, two- and
// three-argument forms are each registered separately. A change to the constructor's parameters
// has to be repeated here.
BRIM_COMPONENT(Brimrock::Ui::UiViewsIngameCardSelect, "Brimrock.Ui", .Base<Pellik::UiViewCanvasGroup>())
BRIM_COMPONENT(Brimrock::Ui::CollectionUIViewCardItem, "Brimrock.Ui", .Implements<Pellik::IUiItemList>())
BRIM_TYPE(Brimrock::Ui::UiViewsIngameCardSelectPresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Brimrock::Data::UiSettings>>()
              .Ctor<std::shared_ptr<Brimrock::Data::UiSettings>, std::shared_ptr<Brimrock::Ui::UiViewsIngameMainPresenter>>()
              .Ctor<std::shared_ptr<Brimrock::Data::UiSettings>, std::shared_ptr<Brimrock::Ui::UiViewsIngameMainPresenter>,
                    std::shared_ptr<Brimrock::Character::IHeroesGroupService>>())
