/*
 * Drives the two in-run popups through their presenters, which wire the buttons in Initialize and
 * keep those subscriptions, and the delayed hides, in Disposables. A pause button first fires the
 * unpause signal and then waits on a game-time timer before hiding; the way home also reports the
 * exit and changes the state when that timer ends. The restore popup acts at once and delays only
 * its hide, while its show and hide events switch player input off and on. Most collaborators are
 * checked for null, so a missing one skips its own step and the popup still closes.
 */
#include "ui/ingame/UiViewInGamePause.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/types/TypeRegistry.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/UiViewExtensions.h"
#include "ui/ingame/internal/MissingParts.h"

namespace Brimrock::Ui {

using Pellik::UiEffects::UiViewExtensions;

namespace {

// A one-shot timer of game time, kept in `set` (so the scene's end drops it).
void AfterGameTime(float seconds, Engine::CompositeDisposable& set, std::function<void()> action)
{
    // Callers pass actions that capture their presenter as a raw pointer, so the set must be
    // disposed before that presenter is destroyed.
    Engine::AddTo(Engine::Observable::Timer(seconds)->Subscribe([action = std::move(action)](std::int64_t) { action(); }),
                  set);
}

void MoveToLastSibling(Pellik::UiView* view)
{
    // Called from the show handlers, so whichever popup was shown latest ends up last among its
    // siblings.
    if (view) view->GetTransform()->SetAsLastSibling();
}

} // namespace

std::string UiViewInGamePause::MissingParts() const
{
    return Internal::MissingFields({}, {{static_cast<bool>(ButtonHome), "ButtonHome"},
                                        {static_cast<bool>(ButtonClose), "ButtonClose"},
                                        {static_cast<bool>(ButtonMusic), "ButtonMusic"},
                                        {static_cast<bool>(ButtonSound), "ButtonSound"}});
}

// The helper's set is created here and not in Initialize, because Dispose uses it unconditionally,
// even when Initialize returned early for lack of a view.
UiViewInGamePausePresenter::UiViewInGamePausePresenter(std::shared_ptr<Engine::SignalBus> signalBus,
                                                       std::shared_ptr<Flow::IStateChangeController> stateChangeController,
                                                       std::shared_ptr<Flow::IPlayer> player)
    : signalBus(std::move(signalBus)),
      stateChangeController(std::move(stateChangeController)),
      player(std::move(player)),
      helperDisposables(std::make_shared<Engine::CompositeDisposable>())
{
}

void UiViewInGamePausePresenter::Initialize()
{
    UiPresenter::Initialize();
    UiViewInGamePause* view = View();
    if (!view) return;
    UiViewExtensions::EnableButtonEffects(view);
    Hide();
    settingsHelper.Initialize(Services::ServicesHub::Instance().SoundService(), view->ButtonMusic.Get(),
                              view->ButtonSound.Get(), helperDisposables);
    // Each show rearms the one-action guard; without the reset, both buttons would stay dead from
    // the second pause on. The switches are refreshed here too, since the popup is reused and not
    // rebuilt for each pause.
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) {
                      acted = false;
                      MoveToLastSibling(View());
                      settingsHelper.RefreshToggleButtons();
                  }),
                  Disposables);
    if (Engine::Button* close = view->ButtonClose.Get())
        Engine::AddTo(close->OnClickAsObservable()->Subscribe([this](Engine::Unit) { ButtonClose(); }), Disposables);
    if (Engine::Button* home = view->ButtonHome.Get())
        Engine::AddTo(home->OnClickAsObservable()->Subscribe([this](Engine::Unit) { ButtonHome(); }), Disposables);
}

void UiViewInGamePausePresenter::Dispose()
{
    // The settings helper was handed this separate set instead of Disposables, so it has to be
    // disposed explicitly.
    helperDisposables->Dispose();
    UiPresenter::Dispose();
}

// Tests and sets the guard in one step, and both buttons share it. If Home is tapped and Close
// follows 0.1 s later, Close gets false and neither fires a signal nor starts a second timer.
bool UiViewInGamePausePresenter::TakeAction()
{
    if (acted) return false;
    acted = true;
    return true;
}

void UiViewInGamePausePresenter::ButtonClose()
{
    if (!TakeAction()) return;
    // The unpause signal must go out before the timer starts: the delay counts game time, so with
    // the game still stopped the popup would never hide.
    if (signalBus) signalBus->Fire(Flow::SignalGamePause(false));
    AfterGameTime(DelayHideSeconds, Disposables, [this] { Hide(); });
}

void UiViewInGamePausePresenter::ButtonHome()
{
    if (!TakeAction()) return;
    if (signalBus) signalBus->Fire(Flow::SignalGamePause(false));
    AfterGameTime(DelayHideSeconds, Disposables, [this] {
        // The report comes before the state change because it reads the active level and its
        // current room, which have to be those of the run being left.
        SendAnalytics();
        if (stateChangeController) stateChangeController->SetState(Flow::EGameState::InMenu);
        Hide();
    });
}

void UiViewInGamePausePresenter::SendAnalytics()
{
    // Only the pair 0 and 0 is skipped: chapter 0 with level 1 is still reported, and so is
    // chapter 1 with level 0.
    if (!player || (player->CurrentChapter() == 0 && player->CurrentLevel() == 0)) return;
    auto levels = Services::ServicesHub::Instance().LevelService();
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!levels || !events) return;
    const int level = levels->GetAbsoluteLevelForChapter(player->CurrentChapter());
    const Level::LevelController* active = levels->ActiveLevelController();
    // Without an active level the room falls back to 0, and both events are still sent.
    const int room = active ? active->CurrentRoomIndex() : 0;
    using Services::Analytics::CommonEventData;
    using Services::Analytics::CommonEventType;
    using Services::Analytics::LevelResult;
    // The room's exit goes first, then the level's, which carries 0 in the room position. Leaving
    // from room index 3 gives SubLevelFinish with 3, followed by LevelFinish with 0.
    events->AnalyticsEvent().SendCommonEvent(
        CommonEventData::Create(CommonEventType::SubLevelFinish, level, LevelResult::Exit, room));
    events->AnalyticsEvent().SendCommonEvent(
        CommonEventData::Create(CommonEventType::LevelFinish, level, LevelResult::Exit, 0));
}

std::string UiViewPopupsHpRestore::MissingParts() const
{
    // Passes in the base view's result first, so missing parts of the canvas group view are
    // reported along with the two buttons.
    return Internal::MissingFields(UiViewCanvasGroup::MissingParts(),
                                   {{static_cast<bool>(RestoreButton), "RestoreButton"},
                                    {static_cast<bool>(NoThanksButton), "NoThanksButton"}});
}

UiViewPopupsHpRestorePresenter::UiViewPopupsHpRestorePresenter(
    std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<Flow::IStateChangeController> stateChangeController)
    : signalBus(std::move(signalBus)), stateChangeController(std::move(stateChangeController))
{
}

void UiViewPopupsHpRestorePresenter::Initialize()
{
    UiPresenter::Initialize();
    UiViewPopupsHpRestore* view = View();
    if (!view) return;
    UiViewExtensions::EnableButtonEffects(view);
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) { MoveToLastSibling(View()); }), Disposables);
    if (Engine::Button* restore = view->RestoreButton.Get())
        Engine::AddTo(restore->OnClickAsObservable()->Subscribe([this](Engine::Unit) { RestoreButton(); }), Disposables);
    if (Engine::Button* noThanks = view->NoThanksButton.Get())
        Engine::AddTo(noThanks->OnClickAsObservable()->Subscribe([this](Engine::Unit) { NoThanksButton(); }),
                      Disposables);
    // Blocking input here and allowing it in the hide handler makes the pair follow the popup's
    // visibility, whichever button or outside call closes it.
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) {
                      if (signalBus) signalBus->Fire(Flow::SignalAllowedPlayerInput(false));
                  }),
                  Disposables);
    Engine::AddTo(OnHide()->Subscribe([this](Pellik::UiPresenter<>*) {
                      if (signalBus) signalBus->Fire(Flow::SignalAllowedPlayerInput(true));
                  }),
                  Disposables);
    // Has to stay after the OnHide subscription: this first hide then fires the signal that allows
    // player input, so the run starts with input on.
    Hide();
}

void UiViewPopupsHpRestorePresenter::RestoreButton()
{
    // Without a heroes service nothing is revived, yet the popup still closes after the delay.
    if (auto heroes = Services::ServicesHub::Instance().HeroesGroupService()) heroes->Restore();
    AfterGameTime(DelayHideSeconds, Disposables, [this] { Hide(); });
}

void UiViewPopupsHpRestorePresenter::NoThanksButton()
{
    // The state changes at once and the hide follows 0.2 s of game time later; if the presenter is
    // disposed in between, the timer goes with Disposables.
    if (stateChangeController) stateChangeController->SetState(Flow::EGameState::InMenu);
    AfterGameTime(DelayHideSeconds, Disposables, [this] { Hide(); });
}

} // namespace Brimrock::Ui

// The Ctor lists repeat the presenters' constructor parameters in order, so a change to a
// constructor needs the same change here.
BRIM_COMPONENT(Brimrock::Ui::UiViewInGamePause, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewPopupsHpRestore, "Brimrock.Ui", .Base<Pellik::UiViewCanvasGroup>())
BRIM_TYPE(Brimrock::Ui::UiViewInGamePausePresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IStateChangeController>,
                std::shared_ptr<Brimrock::Flow::IPlayer>>())
BRIM_TYPE(Brimrock::Ui::UiViewPopupsHpRestorePresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IStateChangeController>>())
