/*
 * Runs the main menu's map screen: the level markers of the current chapter, the battle button and
 * the row of chest slots. Initialize wires the events once; after that each show redraws the
 * markers, rebuilds the slots from the chest service and starts the interval that refreshes
 * running countdowns, and a hide stops the map's timers. A slot is tied to its chest only by the
 * Guid written during a rebuild, so taps and refreshes ask the service by that Guid. A newly added
 * chest is kept in lastAddedChest until the next rebuild presents it. A battle start waits in its
 * own timer, which hiding the map does not stop.
 */
#include "ui/menu/screens/UiViewsMainMenuLocations.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/combat/records/Squads.h"
#include "game/flow/CollectionExtensions.h"
#include "game/flow/GameDataController.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/level/ILevelService.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/analytics/RewardChestDto.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/events/PlayerEvents.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/ExtensionsUi.h"
#include "ui/core/Localization.h"
#include "ui/core/PopupWindowController.h"
#include "ui/core/UiViewExtensions.h"
#include "ui/menu/screens/UiViewPopupSettings.h"
#include "ui/menu/screens/UiViewsChestInfo.h"
#include "ui/menu/screens/UiViewsChestReward.h"
#include "ui/menu/screens/internal/ViewParts.h"
#include "ui/widgets/ButtonsToggleGroup.h"
#include "ui/widgets/hud/CardsCountNotification.h"

#include <algorithm>

namespace Brimrock::Ui {

using Corvel::CustomDebug;
using Internal::SetShown;
using Internal::SetText;
using Pellik::UiEffects::UiViewExtensions;

namespace {

// Finds the slot's view by its type: the first entry of States that casts to T. Empty handles fail
// the cast and are passed over. Null means the slot's template has no such state, which the
// callers must allow for.
template <class T>
T* GetChestSlotItemState(UiViewChestSlotItem* slot)
{
    for (const Engine::Handle<Pellik::UiView>& state : slot->States)
        if (auto* view = dynamic_cast<T*>(state.Get())) return view;
    return nullptr;
}

// Hides all state views and not just the current one, so the caller need not know which one was
// shown.
void ChestSlotResetStates(UiViewChestSlotItem* slot)
{
    for (const Engine::Handle<Pellik::UiView>& state : slot->States)
        if (Pellik::UiView* view = state.Get()) view->Hide();
}

// All states are hidden before the wanted one is looked up. A slot without a view of type T
// therefore ends with no state shown, and the caller gets null.
template <class T>
T* SlotSetState(UiViewChestSlotItem* slot)
{
    ChestSlotResetStates(slot);
    T* state = GetChestSlotItemState<T>(slot);
    if (state) state->Show(true);
    return state;
}

// The state view of kind T, switched to when it is not the one shown.
template <class T>
T* SlotEnsureState(UiViewChestSlotItem* slot)
{
    // A state already shown is returned untouched, so the periodic refresh does not hide and show
    // the same view on each tick. Only T itself is tested; that the other states are hidden rests
    // on switches going through SlotSetState.
    T* state = GetChestSlotItemState<T>(slot);
    if (state && state->IsShow()) return state;
    return SlotSetState<T>(slot);
}

template <class T>
bool IsStateShown(UiViewChestSlotItem* slot)
{
    T* state = GetChestSlotItemState<T>(slot);
    return state && state->IsShow();
}

// The chest's icon goes into the images of all states at once, so a later state change, such as
// from Progress to Collect, needs no icon update.
void SetIcons(UiViewChestSlotItem* slot, const std::shared_ptr<Engine::Sprite>& icon)
{
    for (const Engine::Handle<Engine::Image>* image : {&slot->LockIcon, &slot->CollectIcon, &slot->ProgressIcon, &slot->PreLockIcon})
        if (Engine::Image* target = image->Get()) target->sprite = icon;
}

void SetInteractable(const Engine::Handle<Engine::Button>& button, bool value)
{
    if (Engine::Button* target = button.Get()) target->interactable = value;
}

// The deck's cards a battle can field: owned cards of a squad the content knows. A card
// of another kind is offered nowhere and spawns no hero, so a deck of such cards would
// start a battle that can be neither won nor lost.
int DeckSize()
{
    auto heroes = Services::ServicesHub::Instance().HeroesGroupService();
    auto squads = Data::DataHub::Instance().Squads();
    // Without the squad content or the heroes service the deck counts as empty, so the battle
    // button stays usable only if the minimum is 0 or less.
    if (!heroes || !squads) return 0;
    int count = 0;
    for (const std::uint32_t id : heroes->Deck()) {
        // Deck numbers that are not among the owned cards are skipped as well. A deck of five
        // numbers, one not owned and one no squad card, counts as 3.
        const auto card = heroes->Cards().find(id);
        if (card != heroes->Cards().end() && squads->GetCardById(card->second.CardId)) ++count;
    }
    return count;
}

// Without its record the minimum is 0, so even an empty deck passes the check in
// CheckBattleButton.
int MinDeckSize()
{
    auto data = Data::DataHub::Instance().HeroesGroup();
    return data ? data->minHeroesCardsInDeck : 0;
}

int ChestSlotsCount()
{
    auto chests = Data::DataHub::Instance().Chests();
    // A negative count from the content becomes 0, which gives no slots; the service's default is
    // used only when the chest content is absent.
    return chests ? std::max(0, chests->ChestSlotsCount()) : Flow::ChestDataService::DefaultChestSlotsCount;
}

} // namespace

// --- views ---

void UiViewMarkerMissionItem::SetComplete()
{
    // Each of the three setters writes all three images, so a marker can go from one look to
    // another without a reset in between.
    SetShown(ImageComplete, true);
    SetShown(ImageProgress, false);
    SetShown(ImageLock, false);
}

void UiViewMarkerMissionItem::SetProgress()
{
    SetShown(ImageComplete, false);
    SetShown(ImageProgress, true);
    SetShown(ImageLock, false);
}

void UiViewMarkerMissionItem::SetLock()
{
    SetShown(ImageComplete, false);
    SetShown(ImageProgress, false);
    SetShown(ImageLock, true);
}

// Names only the parts a slot must have, added to the base view's result. Icons and state views
// are not listed; the code that uses them checks for null.
std::string UiViewChestSlotItem::MissingParts() const
{
    return Internal::MissingFields(UiView::MissingParts(), {{static_cast<bool>(ButtonOpen), "ButtonOpen"},
                                                                {static_cast<bool>(PreLockContainer), "PreLockContainer"}});
}

// Only the battle button and the slot collection are reported as missing. The settings button, the
// scroll area and the chapter views are tested where they are used, and their function is left out
// when they are absent.
std::string UiViewsMainMenuLocations::MissingParts() const
{
    return Internal::MissingFields(UiViewCanvasGroup::MissingParts(),
                                       {{static_cast<bool>(ButtonBattle), "ButtonBattle"},
                                        {static_cast<bool>(CollectionChestSlotItems), "CollectionChestSlotItems"}});
}

// --- presenter ---

UiViewsMainMenuLocationsPresenter::UiViewsMainMenuLocationsPresenter(
    std::shared_ptr<Flow::IPlayer> player, std::shared_ptr<Flow::IStateChangeController> stateChangeController,
    std::shared_ptr<Flow::IGameDataController> gameDataController,
    std::shared_ptr<Pellik::IPopupWindowController> popupWindowController,
    std::shared_ptr<Pellik::IUiPresenter> popupSettingsPresenter, std::shared_ptr<Data::UiSettings> uiSettings,
    std::shared_ptr<Flow::IChestDataService> chestDataService,
    std::shared_ptr<UiViewsChestInfoPresenter> chestInfoPresenter,
    std::shared_ptr<UiViewsChestRewardPresenter> chestRewardPresenter,
    std::shared_ptr<Pellik::ILocalizationProvider> localizationProvider)
    : player(std::move(player)),
      stateChangeController(std::move(stateChangeController)),
      gameDataController(std::move(gameDataController)),
      popupWindowController(std::move(popupWindowController)),
      popupSettingsPresenter(std::move(popupSettingsPresenter)),
      uiSettings(std::move(uiSettings)),
      chestDataService(std::move(chestDataService)),
      chestInfoPresenter(std::move(chestInfoPresenter)),
      chestRewardPresenter(std::move(chestRewardPresenter)),
      localizationProvider(std::move(localizationProvider))
{
}

// The form without a settings popup: it passes null for it, and a tap on the settings button then
// does nothing.
UiViewsMainMenuLocationsPresenter::UiViewsMainMenuLocationsPresenter(
    std::shared_ptr<Flow::IPlayer> player, std::shared_ptr<Flow::IStateChangeController> stateChangeController,
    std::shared_ptr<Flow::IGameDataController> gameDataController,
    std::shared_ptr<Pellik::IPopupWindowController> popupWindowController, std::shared_ptr<Data::UiSettings> uiSettings,
    std::shared_ptr<Flow::IChestDataService> chestDataService,
    std::shared_ptr<UiViewsChestInfoPresenter> chestInfoPresenter,
    std::shared_ptr<UiViewsChestRewardPresenter> chestRewardPresenter,
    std::shared_ptr<Pellik::ILocalizationProvider> localizationProvider)
    : UiViewsMainMenuLocationsPresenter(std::move(player), std::move(stateChangeController), std::move(gameDataController),
                                        std::move(popupWindowController), nullptr, std::move(uiSettings),
                                        std::move(chestDataService), std::move(chestInfoPresenter),
                                        std::move(chestRewardPresenter), std::move(localizationProvider))
{
}

void UiViewsMainMenuLocationsPresenter::Initialize()
{
    UiPresenter::Initialize();
    UiViewsMainMenuLocations* view = View();
    // Without a view nothing below is subscribed, so the presenter reacts neither to shows nor to
    // service events.
    if (!view) return;
    UiViewExtensions::EnableButtonEffects(view);

    // The deck can change while the map is hidden or shown; the button is checked again in both
    // cases, and once more on each show.
    if (auto events = Services::ServicesHub::Instance().EventsService())
        Engine::AddTo(events->PlayerEvents().OnDeckChanged()->Subscribe([this](Engine::Unit) { CheckBattleButton(); }),
                      Disposables);
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) { CheckBattleButton(); }), Disposables);
    // Listens to the raw pointer click, not to the button's own click as the chest slots do,
    // because BattleButtonClick also has an answer for a tap on a button that is not interactable.
    if (Engine::Button* battle = view->ButtonBattle.Get())
        Engine::AddTo(battle->OnPointerClickAsObservable()->Subscribe([this](const Engine::PointerEventData&) {
            BattleButtonClick();
        }),
                      Disposables);
    if (Engine::Button* settings = view->ButtonSettings.Get())
        Engine::AddTo(settings->OnPointerClickAsObservable()->Subscribe([this](const Engine::PointerEventData&) {
            if (popupSettingsPresenter) popupSettingsPresenter->Show();
        }),
                      Disposables);
    if (Engine::ScrollRect* scroll = view->ScrollRect.Get()) {
        // Letting go of the map scrolls it back to the current level's marker, so a drag is only a
        // look around.
        Engine::AddTo(scroll->OnEndDragAsObservable()->Subscribe([this](const Engine::PointerEventData&) {
            MoveScrollToPosition(GetCurrentMarker());
        }),
                      Disposables);
        Engine::AddTo(scroll->OnDragAsObservable()->Subscribe([this](const Engine::PointerEventData&) { OnScrollRectDrag(); }),
                      Disposables);
    }
    // The view is fetched again for each value instead of being captured, as it may be gone when
    // the money changes.
    if (player)
        Engine::AddTo(player->CurrencySoft()->Subscribe([this](int value) {
            if (UiViewsMainMenuLocations* shown = View()) SetText(shown->TextMoney, std::to_string(value));
        }),
                      Disposables);
    if (gameDataController)
        Engine::AddTo(gameDataController->OnReset()->Subscribe([this](Engine::Unit) { ShowMarkers(); }), Disposables);
    if (chestDataService) {
        Engine::AddTo(chestDataService->OnChestsChange()->Subscribe([this](const Flow::ChestListPtr&) { ChestChange(); }),
                      Disposables);
        Engine::AddTo(chestDataService->OnChestAdded()->Subscribe([this](const Engine::Guid& guid) { ChestAdded(guid); }),
                      Disposables);
    }
    // The start-up hide runs before the show and hide handlers below are attached, so it does not
    // reach StopTimers. Handlers added above this line must cope with it.
    Hide();
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) {
        // A fade left over from HideWithAnimation is stopped first. Its end calls Hide, which
        // would take away the map that was just shown again.
        if (fadeOut) fadeOut->Kill();
        fadeOut.reset();
        ShowMarkers();
        UpdateChestDataInSlots();
        StartRefreshTimer();
    }),
                  Disposables);
    // Ties the slot refresh and the added chest's presentation to the map being visible; a pending
    // battle start is left alone.
    Engine::AddTo(OnHide()->Subscribe([this](Pellik::UiPresenter<>*) { StopTimers(); }), Disposables);
    ConfigureIcons();
}

void UiViewsMainMenuLocationsPresenter::Dispose()
{
    // The timer callbacks capture this presenter, so they have to be released with it. The battle
    // timer is released only here: StopTimers also runs on each hide, and a hide must not cancel a
    // battle already started.
    StopTimers();
    if (battleTimer) battleTimer->Dispose();
    battleTimer.reset();
    UiPresenter::Dispose();
}

void UiViewsMainMenuLocationsPresenter::HideWithAnimation(Pellik::UiCallback complete)
{
    UiViewsMainMenuLocations* view = View();
    if (!view) {
        // With no view there is nothing to fade, but the callback still runs, so a caller waiting
        // for the end of the hide is not left hanging.
        if (complete) complete();
        return;
    }
    const float duration = uiSettings ? uiSettings->DelayHideSeconds() : 0.0f;
    fadeOut = UiViewExtensions::FadeOut(view, duration, [this, complete = std::move(complete)] {
        // The fade's handle is dropped first, then the map is hidden, and the caller's callback
        // comes last, when the map is already gone.
        fadeOut.reset();
        Hide();
        if (complete) complete();
    });
}

// Redraws the content only. It neither shows the map nor starts the refresh interval; both belong
// to a show.
void UiViewsMainMenuLocationsPresenter::Open()
{
    ShowMarkers();
    UpdateChestDataInSlots();
}

void UiViewsMainMenuLocationsPresenter::SelectMarker(int /*index*/)
{
    CustomDebug::LogError("SelectMarker CompleteLevel = " + std::to_string(player ? player->CurrentLevel() : 0));
}

// --- markers ---

int UiViewsMainMenuLocationsPresenter::ShownChapter() const
{
    const int chapter = player ? player->CurrentChapter() : 0;
    auto chapters = Data::DataHub::Instance().Chapter();
    const int count = chapters ? static_cast<int>(chapters->GetAdventureLocations().size()) : 0;
    if (count == 0) return std::max(0, chapter);
    // Keeps the map on an existing chapter. With three chapters a saved chapter of 3 gives 2, the
    // last one, and -1 gives 0. Without chapter content only the lower bound applies.
    return std::clamp(chapter, 0, count - 1);
}

// The markers are redrawn on each show and looked up after each drag, so the same gap in the map
// would fill the log. Only a message that differs from the last one is written.
void UiViewsMainMenuLocationsPresenter::LogMapErrorOnce(const std::string& message)
{
    if (message == lastMapError) return;
    lastMapError = message;
    CustomDebug::LogError(message);
}

void UiViewsMainMenuLocationsPresenter::ShowMarkers()
{
    UiViewsMainMenuLocations* view = View();
    if (!view) return;
    auto chapters = Data::DataHub::Instance().Chapter();
    const int savedChapter = player ? player->CurrentChapter() : 0;
    // The battle button follows the saved chapter as it is, while the drawing below uses the
    // clamped one, so the button can be gone while a chapter's map is still shown. This sets
    // whether the button is active at all; CheckBattleButton sets only whether it is interactable.
    const bool hasNext = chapters && chapters->HasNextChapter(savedChapter);
    if (Engine::Button* battle = view->ButtonBattle.Get()) battle->GetGameObject()->SetActive(hasNext);
    if (!hasNext) CustomDebug::LogError("UiViewsMainMenuLocationsPresenter error completed all chapters");

    const int chapter = ShownChapter();
    // Stays 0 when the chapter's content is missing, and then the loop below hides all of the
    // chapter's markers.
    std::size_t locationCount = 0;
    if (chapters && chapter < static_cast<int>(chapters->GetAdventureLocations().size()))
        if (const auto& locations = chapters->GetAdventureLocations()[chapter]) locationCount = locations->Locations().size();

    // Comes before the test for the chapter's own view, so the views of the other chapters are
    // brought up to date even when this chapter has none.
    ShowChapter(chapter);
    if (chapter >= static_cast<int>(view->Locations.size()) || !view->Locations[chapter]) {
        LogMapErrorOnce("[UiViewsMainMenuLocationsPresenter] The map has no location view for chapter " +
                        std::to_string(chapter));
        return;
    }
    UiViewLocation* location = view->Locations[chapter].Get();
    const int level = player ? player->CurrentLevel() : 0;
    // The content decides how many markers are used, the view how many exist. With five markers,
    // four locations and level 2, markers 0 and 1 are complete, 2 is in progress, 3 is locked and
    // 4 is hidden.
    for (std::size_t index = 0; index < location->ButtonsLocationMarker.size(); ++index) {
        UiViewMarkerMissionItem* marker = location->ButtonsLocationMarker[index].Get();
        if (!marker) continue;
        if (index < locationCount) {
            marker->Show(true);
            const int i = static_cast<int>(index);
            if (i == level) marker->SetProgress();
            else if (i < level) marker->SetComplete();
            else marker->SetLock();
        } else {
            marker->Hide();
        }
    }
    MoveScrollToPosition(GetCurrentMarker());
}

void UiViewsMainMenuLocationsPresenter::ShowChapter(int chapter)
{
    UiViewsMainMenuLocations* view = View();
    if (!view) return;
    for (std::size_t i = 0; i < view->Locations.size(); ++i)
        if (UiViewLocation* location = view->Locations[i].Get()) location->Show(static_cast<int>(i) == chapter);
}

UiViewMarkerMissionItem* UiViewsMainMenuLocationsPresenter::GetCurrentMarker()
{
    UiViewsMainMenuLocations* view = View();
    if (!view) return nullptr;
    const int chapter = ShownChapter();
    const int level = player ? player->CurrentLevel() : 0;
    // Silent on purpose of the log: ShowMarkers already reports a chapter without a view. Only a
    // missing marker is logged below.
    if (chapter >= static_cast<int>(view->Locations.size()) || !view->Locations[chapter]) return nullptr;
    const auto& markers = view->Locations[chapter]->ButtonsLocationMarker;
    if (level < 0 || level >= static_cast<int>(markers.size()) || !markers[level]) {
        LogMapErrorOnce("[UiViewsMainMenuLocationsPresenter] The map of chapter " + std::to_string(chapter) +
                        " has no marker for level " + std::to_string(level));
        return nullptr;
    }
    // A marker was found, so the remembered message is forgotten and the same gap would be logged
    // again if it came back.
    lastMapError.clear();
    return markers[level].Get();
}

void UiViewsMainMenuLocationsPresenter::MoveScrollToPosition(UiViewMarkerMissionItem* marker)
{
    UiViewsMainMenuLocations* view = View();
    if (!view || !marker) return;
    Engine::ScrollRect* scroll = view->ScrollRect.Get();
    // A marker whose transform is no RectTransform cannot be scrolled to and is ignored.
    auto* rect = dynamic_cast<Engine::RectTransform*>(marker->GetTransform());
    if (!scroll || !rect) return;
    Pellik::Utils::ExtensionsUi::ScrollToUpThird(scroll, rect, ScrollSeconds);
}

void UiViewsMainMenuLocationsPresenter::OnScrollRectDrag()
{
    UiViewsMainMenuLocations* view = View();
    Engine::ScrollRect* scroll = view ? view->ScrollRect.Get() : nullptr;
    if (!scroll) return;
    // Holds the position between 0 and 1 during the drag, so the content cannot be pulled past its
    // ends: 1.2 becomes 1 and -0.1 becomes 0.
    scroll->SetVerticalNormalizedPosition(std::clamp(scroll->VerticalNormalizedPosition(), 0.0f, 1.0f));
}

// --- battle button ---

void UiViewsMainMenuLocationsPresenter::CheckBattleButton()
{
    UiViewsMainMenuLocations* view = View();
    if (!view) return;
    // Equality is enough: with a minimum of 3, three fieldable cards enable the button and two
    // disable it.
    SetInteractable(view->ButtonBattle, DeckSize() >= MinDeckSize());
}

void UiViewsMainMenuLocationsPresenter::BattleButtonClick()
{
    // One press burst starts one battle: a second start would build the level again.
    if (battleStartPending) return;
    UiViewsMainMenuLocations* view = View();
    if (!view) return;
    Engine::Button* battle = view->ButtonBattle.Get();
    // The button is disabled when the deck is too small, so such a tap shows the card count notice
    // instead of starting anything.
    if (battle && !battle->interactable) {
        if (CardsCountNotification* notice = view->CardsCountNotification.Get()) notice->Show();
        return;
    }
    // Without a chest service there are no slots to run out of, so the battle starts at once. With
    // no room for another chest the start is handed to the confirm popup, and without a popup
    // controller nothing happens.
    if (!chestDataService || chestDataService->CanAddChest()) {
        StartBattle();
        return;
    }
    if (!popupWindowController) return;
    popupWindowController->ShowPopupsConfirm(Translate(CaptionKey), Translate(SlotsFullKey), [this] { StartBattle(); }, {},
                                             std::nullopt);
}

void UiViewsMainMenuLocationsPresenter::StartBattle()
{
    // Checked again because the confirm popup calls this directly, possibly long after
    // BattleButtonClick made its own check.
    if (battleStartPending) return;
    battleStartPending = true;
    // The level's slow first reads and its first room's bake go into the hide delay, so
    // that the battle's first frame does not carry them.
    if (auto levels = Services::ServicesHub::Instance().LevelService()) levels->PrepareCurrentLevel();
    const double delay = uiSettings ? uiSettings->DelayHideSeconds() : 0.0;
    // The state changes first and the fade starts after it, with the same setting as its length.
    // With a setting of 0.5 s the game enters the battle state at 0.5 s and the map is hidden at
    // about 1 s.
    battleTimer = Engine::Observable::Timer(delay)->Subscribe([this](std::int64_t) {
        // Cleared before the state change, so the next visit to the menu can start a battle again.
        battleStartPending = false;
        battleTimer.reset();
        if (stateChangeController) stateChangeController->SetState(Flow::EGameState::InGame);
        HideWithAnimation({});
    });
}

// --- chest slots ---

void UiViewsMainMenuLocationsPresenter::UpdateChestDataInSlots()
{
    // The order matters: clearing makes new slots without chests, applying the data writes their
    // Guids, and only then can ShowAddedChest find the slot of the new chest.
    ChestSlotsClear();
    ChestSlotsApplyData();
    ShowAddedChest();
}

void UiViewsMainMenuLocationsPresenter::ChestSlotsClear()
{
    // The pending presentation belongs to a slot that is about to be removed. As lastAddedChest is
    // already empty by then, a rebuild in the middle ends the presentation and the slot shows its
    // real state.
    if (unlockedChestTimer) unlockedChestTimer->Dispose();
    unlockedChestTimer.reset();
    UiViewsMainMenuLocations* view = View();
    CollectionChestSlotItem* collection = view ? view->CollectionChestSlotItems.Get() : nullptr;
    if (!collection) return;
    collection->Clear();
    const int count = ChestSlotsCount();
    for (int i = 0; i < count; ++i) {
        UiViewChestSlotItem* slot = collection->AddItem();
        UiViewExtensions::EnableButtonEffects(slot);
        // Each slot starts empty and not clickable; ChestSlotsApplyData enables those that receive
        // a chest.
        slot->Guid = Engine::Guid::Empty;
        SetInteractable(slot->ButtonOpen, false);
        if (Engine::Button* open = slot->ButtonOpen.Get()) {
            // The callback holds a handle, not the bare pointer, since the slot can be removed by
            // a later rebuild; ChestOpen ignores null. The subscription is bound to the slot's
            // game object instead of Disposables, so rebuilds do not pile up subscriptions in the
            // presenter.
            Engine::Handle<UiViewChestSlotItem> handle(slot);
            Engine::AddTo(open->OnClickAsObservable()->Subscribe([this, handle](Engine::Unit) { ChestOpen(handle.Get()); }),
                          slot->GetGameObject());
        }
        if (Engine::GameObject* preLock = slot->PreLockContainer.Get()) preLock->SetActive(false);
        SlotSetState<UiViewChestSlotStateEmpty>(slot);
    }
}

void UiViewsMainMenuLocationsPresenter::ChestSlotsApplyData()
{
    UiViewsMainMenuLocations* view = View();
    CollectionChestSlotItem* collection = view ? view->CollectionChestSlotItems.Get() : nullptr;
    if (!collection || !chestDataService) return;
    const auto& slots = collection->GetItems();
    std::size_t index = 0;
    for (const Flow::ChestVo& chest : *chestDataService->GetChestsVo()) {
        if (index >= slots.size()) break;
        Data::ChestInfoPtr info = chestDataService->GetChestInfo(chest.Id);
        // A chest of unknown kind is skipped before the index moves on, so it leaves no gap: a
        // known, an unknown and a known chest fill slots 0 and 1. Chests beyond the last slot are
        // not shown.
        if (!info) continue;
        UiViewChestSlotItem* slot = slots[index].Get();
        ++index;
        if (!slot) continue;
        // Must be set before ChestSlotUpdateState, which asks the service for the state by this
        // Guid.
        slot->Guid = chest.Guid;
        SetInteractable(slot->ButtonOpen, true);
        SetIcons(slot, info->Icon());
        ChestSlotUpdateState(slot);
    }
}

void UiViewsMainMenuLocationsPresenter::ChestSlotUpdateState(UiViewChestSlotItem* slot)
{
    if (!slot || !chestDataService) return;
    // The service decides the state anew on each call and the slot only follows it. This is how a
    // countdown that has run out turns into the Collect state without any event.
    const Flow::EChestState state = chestDataService->GetChestState(slot->Guid);
    switch (state) {
    case Flow::EChestState::Collect:
        SlotEnsureState<UiViewChestSlotStateCollect>(slot);
        break;
    case Flow::EChestState::Progress:
        // The text is written even when the state view was already shown, which makes the
        // countdown move. A running chest shows its remaining time, a locked one below its full
        // opening time.
        if (auto* progress = SlotEnsureState<UiViewChestSlotStateProgress>(slot))
            SetText(progress->TextTime, localizationProvider ? localizationProvider->GetTime(
                                                                   chestDataService->GetRemainingOpenTime(slot->Guid))
                                                             : std::string());
        break;
    case Flow::EChestState::Lock:
        if (auto* lock = SlotEnsureState<UiViewChestSlotStateLock>(slot))
            SetText(lock->TextTime,
                    localizationProvider ? localizationProvider->GetTime(chestDataService->GetOpeningTime(slot->Guid))
                                         : std::string());
        break;
    default:
        throw Engine::ArgumentOutOfRangeException("state");
    }
}

void UiViewsMainMenuLocationsPresenter::ShowAddedChest()
{
    if (lastAddedChest.IsEmpty()) return;
    // The field is emptied before the slot is searched, so a chest is presented once at most, also
    // when no slot is found for it.
    const Engine::Guid added = lastAddedChest;
    lastAddedChest = Engine::Guid::Empty;
    UiViewsMainMenuLocations* view = View();
    CollectionChestSlotItem* collection = view ? view->CollectionChestSlotItems.Get() : nullptr;
    if (!collection) return;
    UiViewChestSlotItem* slot = nullptr;
    for (const Engine::Handle<UiViewChestSlotItem>& item : collection->GetItems())
        if (item && item->Guid == added) slot = item.Get();
    // A chest that found no slot (its kind unknown to the content) is not presented.
    if (!slot) return;
    // The rebuild has already put the slot into its real state. It goes back to empty here, with
    // the pre-lock container on top, until the timer shows the chest as locked.
    SlotSetState<UiViewChestSlotStateEmpty>(slot);
    if (Engine::GameObject* preLock = slot->PreLockContainer.Get()) preLock->SetActive(true);
    Engine::Handle<UiViewChestSlotItem> handle(slot);
    // A chest change on the shown map, or a hide, drops this timer, so it does not overwrite a
    // newer state with Lock.
    unlockedChestTimer = Engine::Observable::Timer(AddedChestSeconds)->Subscribe([this, handle](std::int64_t) {
        unlockedChestTimer.reset();
        UiViewChestSlotItem* live = handle.Get();
        if (!live) return;
        if (Engine::GameObject* preLock = live->PreLockContainer.Get()) preLock->SetActive(false);
        SlotSetState<UiViewChestSlotStateLock>(live);
    });
}

void UiViewsMainMenuLocationsPresenter::ChestAdded(const Engine::Guid& guid)
{
    // Only remembers the chest; the next rebuild presents it, which may be the next show if the
    // map is hidden. Of two chests added before that rebuild only the later one is presented.
    lastAddedChest = guid;
}

void UiViewsMainMenuLocationsPresenter::ChestChange()
{
    // A hidden map can skip the change because each show rebuilds the slots anyway.
    if (IsShow()) UpdateChestDataInSlots();
}

void UiViewsMainMenuLocationsPresenter::ChestOpen(UiViewChestSlotItem* slot)
{
    if (!slot || slot->Guid.IsEmpty() || !chestDataService) return;
    // Copied out of the slot because collecting can change the chest list, and ChestChange then
    // rebuilds the slots. The slot is not touched after this line.
    const Engine::Guid guid = slot->Guid;
    // A chest that is not ready opens the info popup, which accepts only such chests and raises
    // for a ready one.
    if (chestDataService->GetChestState(guid) != Flow::EChestState::Collect) {
        if (chestInfoPresenter) chestInfoPresenter->Open(guid);
        return;
    }
    const Flow::ChestVo* chest = chestDataService->GetChestVoByGuid(guid);
    // Looked up before Collect, while the chest is still in the service's list; the reward window
    // and the report need it afterwards.
    Data::ChestInfoPtr info = chest ? chestDataService->GetChestInfo(chest->Id) : nullptr;
    if (!info) return;
    std::vector<Flow::CardReward> cardRewards;
    std::vector<Data::CurrencyVo> currencyRewards;
    // A chest the service could not pay (its reward table missing) stays; nothing is shown
    // or reported as claimed.
    if (!chestDataService->Collect(guid, cardRewards, currencyRewards)) return;
    if (chestRewardPresenter) chestRewardPresenter->Open(*info, cardRewards, currencyRewards);
    SendChestAnalytics(info->Id(), cardRewards, currencyRewards);
}

void UiViewsMainMenuLocationsPresenter::SendChestAnalytics(const std::string& id,
                                                           const std::vector<Flow::CardReward>& cardRewards,
                                                           const std::vector<Data::CurrencyVo>& currencyRewards)
{
    // The rewards are already granted at this point, so a missing events service costs only the
    // report.
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    // The chest's id is sent in lower case, for example "Big_Chest" as "big_chest", and both kinds
    // of reward go into a single JSON value.
    Modules::General::EventParameters parameters{
        {"chest_type", Flow::CollectionExtensions::ToLowerInvariant(id)},
        {"reward", Services::Analytics::RewardChestDto::CreateChestDto(currencyRewards, cardRewards).ToJson()}};
    events->AnalyticsEvent().SendCustomAnalyticsEvent(
        std::make_shared<Services::Analytics::CustomEventData>(ChestRewardClaimEvent, std::move(parameters)));
}

void UiViewsMainMenuLocationsPresenter::UiUpdate()
{
    UiViewsMainMenuLocations* view = View();
    CollectionChestSlotItem* collection = view ? view->CollectionChestSlotItems.Get() : nullptr;
    if (!collection) return;
    // Only running countdowns change with time, so the other slots are left alone. Once a chest
    // switches to Collect its slot no longer passes this test.
    for (const Engine::Handle<UiViewChestSlotItem>& item : collection->GetItems())
        if (UiViewChestSlotItem* slot = item.Get(); slot && IsStateShown<UiViewChestSlotStateProgress>(slot))
            ChestSlotUpdateState(slot);
}

// Sets icons only for slots that already stand in the Progress state when Initialize ends. Slots
// made by a rebuild get theirs in ChestSlotsApplyData.
void UiViewsMainMenuLocationsPresenter::ConfigureIcons()
{
    UiViewsMainMenuLocations* view = View();
    CollectionChestSlotItem* collection = view ? view->CollectionChestSlotItems.Get() : nullptr;
    if (!collection || !chestDataService) return;
    for (const Engine::Handle<UiViewChestSlotItem>& item : collection->GetItems()) {
        UiViewChestSlotItem* slot = item.Get();
        if (!slot || !IsStateShown<UiViewChestSlotStateProgress>(slot)) continue;
        const Flow::ChestVo* chest = chestDataService->GetChestVoByGuid(slot->Guid);
        if (Data::ChestInfoPtr info = chest ? chestDataService->GetChestInfo(chest->Id) : nullptr)
            SetIcons(slot, info->Icon());
    }
}

void UiViewsMainMenuLocationsPresenter::StartRefreshTimer()
{
    // An interval still running is released first, so two shows in a row do not leave two
    // refreshes ticking. Without settings the slots refresh once a second.
    if (uiUpdater) uiUpdater->Dispose();
    const double interval = uiSettings ? uiSettings->UiUpdateIntervalSeconds() : 1.0;
    uiUpdater = Engine::Observable::Interval(interval)->Subscribe([this](std::int64_t) { UiUpdate(); });
}

// Can be called repeatedly: each timer is tested and then emptied. A hide during the presentation
// of a new chest ends it for good, and the next show draws that chest in its real state.
void UiViewsMainMenuLocationsPresenter::StopTimers()
{
    if (unlockedChestTimer) unlockedChestTimer->Dispose();
    unlockedChestTimer.reset();
    if (uiUpdater) uiUpdater->Dispose();
    uiUpdater.reset();
}

} // namespace Brimrock::Ui

// Registers the views and the presenter by type. The presenter lists two constructors, with nine
// and with ten parameters; the longer one adds the settings popup, so the map can also be made
// where that popup is not bound.
BRIM_COMPONENT(Brimrock::Ui::UiViewMarkerMissionItem, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewLocation, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewChestSlotStateEmpty, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewChestSlotStateLock, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewChestSlotStateProgress, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewChestSlotStateCollect, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewChestSlotItem, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::CollectionChestSlotItem, "Brimrock.Ui", .Implements<Pellik::IUiItemList>())
BRIM_COMPONENT(Brimrock::Ui::UiViewLocationInfoItem, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::CollectionLocationInfoItem, "Brimrock.Ui", .Implements<Pellik::IUiItemList>())
BRIM_COMPONENT(Brimrock::Ui::UiViewsMainMenuLocations, "Brimrock.Ui", .Base<Pellik::UiViewCanvasGroup>())
BRIM_TYPE(Brimrock::Ui::UiViewsMainMenuLocationsPresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Brimrock::Flow::IPlayer>, std::shared_ptr<Brimrock::Flow::IStateChangeController>,
                std::shared_ptr<Brimrock::Flow::IGameDataController>, std::shared_ptr<Pellik::IPopupWindowController>,
                std::shared_ptr<Brimrock::Data::UiSettings>, std::shared_ptr<Brimrock::Flow::IChestDataService>,
                std::shared_ptr<Brimrock::Ui::UiViewsChestInfoPresenter>,
                std::shared_ptr<Brimrock::Ui::UiViewsChestRewardPresenter>,
                std::shared_ptr<Pellik::ILocalizationProvider>>()
              .Ctor<std::shared_ptr<Brimrock::Flow::IPlayer>, std::shared_ptr<Brimrock::Flow::IStateChangeController>,
                    std::shared_ptr<Brimrock::Flow::IGameDataController>, std::shared_ptr<Pellik::IPopupWindowController>,
                    std::shared_ptr<Brimrock::Ui::UiViewPopupSettingsPresenter>, std::shared_ptr<Brimrock::Data::UiSettings>,
                    std::shared_ptr<Brimrock::Flow::IChestDataService>,
                    std::shared_ptr<Brimrock::Ui::UiViewsChestInfoPresenter>,
                    std::shared_ptr<Brimrock::Ui::UiViewsChestRewardPresenter>,
                    std::shared_ptr<Pellik::ILocalizationProvider>>())
