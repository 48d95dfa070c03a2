/*
 * Connects the HUD's widgets to the level's events and to the signal bus. Initialize makes the
 * lasting subscriptions; each level start then rebuilds the room markers, and the first one also
 * subscribes the marker row to room events. A room change brightens the row and starts a timer
 * that dims it again, while a cleared room brightens it and plays the banner. The timer and the
 * banner's sequence are each held in one member, and the old one is stopped before a new one
 * starts.
 */
#include "ui/ingame/UiViewsIngameMain.h"

#include "engine/content/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/types/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GameSignals.h"
#include "game/level/ILevelService.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/UiViewExtensions.h"
#include "ui/ingame/internal/MissingParts.h"
#include "ui/widgets/hud/LevelCleared.h"

namespace Brimrock::Ui {

std::string UiViewsIngameMain::MissingParts() const
{
    return Internal::MissingFields(UiViewCanvasGroup::MissingParts(),
                                   {{static_cast<bool>(PauseButton), "PauseButton"},
                                    {static_cast<bool>(UiScreensIngameJoyStick), "UiScreensIngameJoyStick"},
                                    {static_cast<bool>(TextLevelComplete), "TextLevelComplete"},
                                    {static_cast<bool>(LevelClearedRoot), "LevelClearedRoot"},
                                    {static_cast<bool>(ManaBar), "ManaBar"},
                                    {static_cast<bool>(CollectionLocationProgressBarItems),
                                     "CollectionLocationProgressBarItems"}});
}

void UiViewsIngameMainPresenter::Initialize()
{
    UiPresenter::Initialize();
    UiViewsIngameMain* view = View();
    // Without a view no subscription is made, so the presenter stays idle.
    if (!view) return;
    Pellik::UiEffects::UiViewExtensions::EnableButtonEffects(view);
    if (Engine::Button* pause = view->PauseButton.Get())
        Engine::AddTo(pause->OnClickAsObservable()->Subscribe([this](Engine::Unit) { PauseButton(); }), Disposables);
    if (const auto& bus = SignalBus())
        Engine::AddTo(bus->GetStream<Flow::SignalAllowedPlayerInput>()->Subscribe(
                          [this](const Flow::SignalAllowedPlayerInput& signal) { AllowedPlayerInput(signal); }),
                      Disposables);
    if (auto events = Services::ServicesHub::Instance().EventsService()) {
        auto& level = events->LevelEvents();
        // This handler plays the banner. The marker row listens to the same event through a
        // separate subscription made in CreteLocationProgress().
        Engine::AddTo(level.RoomFinished()->Subscribe([this](Level::LevelController*) { RoomFinished(); }), Disposables);
        Engine::AddTo(level.LevelStarted()->Subscribe([this](Level::LevelController*) { CreteLocationProgress(); }),
                      Disposables);
    }
    // The banner object is switched off directly, because a sequence killed here does not get to
    // play its own ending.
    Engine::AddTo(OnHide()->Subscribe([this](Pellik::UiPresenter<>*) {
                      if (UiViewsIngameMain* hidden = View())
                          if (Engine::GameObject* banner = hidden->LevelClearedRoot.Get()) banner->SetActive(false);
                      KillSequence();
                  }),
                  Disposables);
}

void UiViewsIngameMainPresenter::Dispose()
{
    // The timer's callback uses this presenter, so it is stopped before the base class is torn
    // down.
    DisposeFade();
    KillSequence();
    UiPresenter::Dispose();
}

void UiViewsIngameMainPresenter::OverrideObjectSorting(Engine::GameObject* target, bool value)
{
    if (!target) return;
    if (Engine::Canvas* canvas = target->GetComponent<Engine::Canvas>()) canvas->overrideSorting = value;
}

// Both tests are needed: a banner that has played out stays stored in the member until the next
// one starts or the HUD hides.
bool UiViewsIngameMainPresenter::IsBannerPlaying() const { return sequence && sequence->IsActive(); }

void UiViewsIngameMainPresenter::PauseButton()
{
    // Only asks for the pause; stopping the game is up to whoever listens to the signal.
    if (const auto& bus = SignalBus()) bus->Fire(Flow::SignalGamePause(true));
}

void UiViewsIngameMainPresenter::AllowedPlayerInput(const Flow::SignalAllowedPlayerInput& signal)
{
    // The whole joystick object is switched, so it disappears while input is blocked. The card
    // offer fires this signal with true when it has no cards to show, which brings the joystick
    // back.
    if (UiViewsIngameMain* view = View())
        if (Engine::GameObject* joystick = view->UiScreensIngameJoyStick.Get()) joystick->SetActive(signal.IsAllowed);
}

void UiViewsIngameMainPresenter::CreteLocationProgress()
{
    UiViewsIngameMain* view = View();
    if (!view) return;
    if (CollectionLocationProgressBarItem* markers = view->CollectionLocationProgressBarItems.Get()) {
        // Markers of the previous level go first; otherwise the row would grow with each level
        // start.
        markers->Clear();
        // Stays 0 when there are no locations or none is current, which leaves the row empty. The
        // current location is asked for only when the list has entries.
        int count = 0;
        if (auto locations = Data::DataHub::Instance().Locations(); locations && !locations->Locations().empty())
            if (auto location = locations->CurrentLocation()) count = location->LevelsCount();
        for (int i = 0; i < count; ++i) {
            LocationProgressBar* marker = markers->AddItem();
            // Named by room number, so a screen dump tells the markers apart.
            marker->GetGameObject()->SetName("Room" + std::to_string(i + 1));
            // The index counts from 0 while the object's name counts from 1: the first marker is
            // Room1 with index 0.
            marker->SetRoomIndex(i);
        }
    }
    SetFaded(true);
    // This method runs at every level start, but its subscriptions last until Dispose. Without the
    // flag a second level would add them again, and each room event would be handled twice.
    if (!roomSubscriptions) {
        roomSubscriptions = true;
        if (auto events = Services::ServicesHub::Instance().EventsService()) {
            auto& level = events->LevelEvents();
            Engine::AddTo(level.RoomChanged()->Subscribe(
                              [this](Level::LevelController* changed) { LevelEvents_RoomChanged(changed); }),
                          Disposables);
            Engine::AddTo(level.RoomFinished()->Subscribe(
                              [this](Level::LevelController* finished) { LevelEvents_RoomFinished(finished); }),
                          Disposables);
        }
    }
    Level::LevelController* active = nullptr;
    if (auto levels = Services::ServicesHub::Instance().LevelService()) active = levels->ActiveLevelController();
    // Runs the room-change step by hand, so a level start shows the row at full opacity and starts
    // its fade without waiting for an event. The handler ignores its argument, so a null
    // controller does no harm.
    LevelEvents_RoomChanged(active);
}

void UiViewsIngameMainPresenter::SetFaded(bool faded)
{
    UiViewsIngameMain* view = View();
    if (!view) return;
    CollectionLocationProgressBarItem* markers = view->CollectionLocationProgressBarItems.Get();
    if (!markers) return;
    Engine::Transform* root = markers->GetCollectionRoot();
    // Falls back on the collection's own object when it has no separate root. If the chosen object
    // has no CanvasGroup, the opacity is left as it is.
    Engine::GameObject* object = root ? root->GetGameObject() : markers->GetGameObject();
    if (Engine::CanvasGroup* group = object->GetComponent<Engine::CanvasGroup>())
        group->SetAlpha(faded ? FadedAlpha : 1.0f);
}

void UiViewsIngameMainPresenter::LevelEvents_RoomChanged(Level::LevelController*)
{
    SetFaded(false);
    // Dropping the running timer restarts the wait: with room changes at 0 s and 0.3 s the row
    // dims at 0.8 s, not at 0.5 s.
    DisposeFade();
    fadeDisposable = Engine::Observable::Timer(FadeDelay)->Subscribe([this](std::int64_t) { SetFaded(true); });
}

// Starts no timer of its own; the dimming belongs to LevelEvents_RoomChanged().
void UiViewsIngameMainPresenter::LevelEvents_RoomFinished(Level::LevelController*) { SetFaded(false); }

void UiViewsIngameMainPresenter::RoomFinished()
{
    UiViewsIngameMain* view = View();
    if (!view) return;
    // Stops a banner still running from the previous room, so two sequences do not animate the
    // same objects. The new one is kept so that hiding or disposing can stop it.
    KillSequence();
    sequence = LevelCleared::PlayBanner(view->LevelClearedRoot.Get(), view->TextLevelComplete.Get());
}

void UiViewsIngameMainPresenter::KillSequence()
{
    // Only a running sequence is killed, but the pointer is always dropped, so IsBannerPlaying()
    // is false afterwards.
    if (sequence && sequence->IsActive()) sequence->Kill();
    sequence.reset();
}

void UiViewsIngameMainPresenter::DisposeFade()
{
    // Can be called with no timer pending, as on the first room change.
    if (fadeDisposable) fadeDisposable->Dispose();
    fadeDisposable.reset();
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::CollectionLocationProgressBarItem, "Brimrock.Ui", .Implements<Pellik::IUiItemList>())
BRIM_COMPONENT(Brimrock::Ui::UiViewsIngameMain, "Brimrock.Ui", .Base<Pellik::UiViewCanvasGroup>())
BRIM_TYPE(Brimrock::Ui::UiViewsIngameMainPresenter, "Brimrock.Ui")
