/*
 * Implements the steps of the scripted first battle and registers a maker for each with the
 * tutorial presenter. A step opens its dialogs, reacts as they are hidden, and usually ends when
 * the battle reports an event such as a cleared wave or a changed room. Steps reach the battle
 * through the hub's events service and through ITutorialBattle, which finds the enemy service, the
 * mana bar and the level. What a step takes over from these is marked in a flag, so that Skip
 * gives back only what was taken. Subscriptions go into Disposables or into listeners that are
 * removed by hand.
 */
#include "composition/tutorial/GameplayTutorialSteps.h"

#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/math/Vector2.h"
#include "engine/render/Camera.h"
#include "engine/rx/AddTo.h"
#include "engine/ui/Canvas.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/CardsDataService.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/LevelWideControllers.h"
#include "game/level/loot/ContainerLoot.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/input/InputManager.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/menu/UiViewCardItem.h"

namespace Brimrock::Flow {

namespace {

using Services::Events::IEventsService;

// Start of the error a step logs when it finds no running level; the step adds what it has to go
// without.
constexpr const char* NoLevelError = "[GameplayTutorialSteps] No active level: ";

// May be null, so callers test the result and go on without the events.
std::shared_ptr<IEventsService> Events() { return Services::ServicesHub::Instance().EventsService(); }

// The index is not unique across the tutorial: KillDummy, FirstBattle, BossMinions and Shaman each
// ask for a wave 0. A step that waits for a cleared wave therefore compares the number only while
// it is listening itself.
void RequestEnemyWave(int index)
{
    if (auto events = Events()) events->LevelEvents().RequestEnemyWave(index);
}

// Sends the direction of a centred joystick, so the squad does not keep walking on its last one
// while a dialog is up.
void StopSquad()
{
    if (auto events = Events()) events->InputEvents().ChangeDirectionJoystick(Engine::Vector2::zero);
}

// Announces the cleared room by hand, in place of the completion that
// SetNextCompleteDisabled(true) holds back. KillDummy holds it and NextRoom announces it;
// Meteorite and BossFight do both themselves.
void RaiseAllEnemiesKilled()
{
    if (auto events = Events()) events->CharacterEvents().AllEnemiesKilled();
}

// The game's speed outside the tutorial: the developer menu's, as a resume sets it.
float NormalTimeScale()
{
    auto ua = Services::ServicesHub::Instance().UaService();
    return ua ? ua->UaDebug().TimeScale() : 1.0f;
}

// The mana bar's next filling back with the battle (the level's bar, while a level runs).
void GiveFillingBack(ITutorialBattle* battle, bool& taken)
{
    // The flag is the caller's own and is cleared before the lookup, so a second call does
    // nothing, even if the level was already gone at the first.
    if (!taken) return;
    taken = false;
    if (Level::ILevelSpellsController* mana = battle ? battle->SpellsController() : nullptr)
        mana->SetLockCompleteEvent(false);
}

// The room's clearing back with the enemy service: a later battle's rooms open as they are cleared.
void GiveClearingBack(ITutorialBattle* battle, bool& taken)
{
    // Works like GiveFillingBack, and also drops the fixed spawn position, which KillDummy sets.
    if (!taken) return;
    taken = false;
    if (Level::IEnemyService* enemies = battle ? battle->EnemyService() : nullptr) {
        enemies->SetNextCompleteDisabled(false);
        enemies->SetNextSpawnPosition(std::nullopt);
    }
}

// What a kind that forces a card lacks when its info names none.
std::string WithCardId(std::string missing, const std::string& cardId)
{
    // An empty result means nothing is lacking. With no card id, "x" becomes "x and no card id in
    // parameters[0]", and an empty text becomes just the second half.
    if (!cardId.empty()) return missing;
    if (!missing.empty()) missing += " and ";
    return missing + "no card id in parameters[0]";
}

// The first tile of the shown offer, or none.
Ui::UiViewCardItem* FirstOfferTile(Ui::UiViewsIngameCardSelectPresenter& offer)
{
    // Null when the view, its collection, its tiles or the first tile's object is missing; the
    // caller then leaves the offer alone.
    Ui::UiViewsIngameCardSelect* view = offer.View();
    Ui::CollectionUIViewCardItem* tiles = view ? view->CollectionUIViewCardItem.Get() : nullptr;
    return tiles && !tiles->GetItems().empty() ? tiles->GetItems().front().Get() : nullptr;
}

// Holds no state and asks the hub anew on each call, so one object serves the steps across a
// change of level.
class HubTutorialBattle final : public ITutorialBattle {
public:
    // A pointer without ownership; the steps look it up again at each use instead of keeping it.
    Level::IEnemyService* EnemyService() override { return Services::ServicesHub::Instance().EnemyService().get(); }
    Level::ILevelSpellsController* SpellsController() override
    {
        Level::LevelController* level = ActiveLevel();
        return level ? level->UltimateController() : nullptr;
    }
    Engine::Transform* LevelTransform() override
    {
        Level::LevelController* level = ActiveLevel();
        return level ? level->GetTransform() : nullptr;
    }

private:
    // Null both when there is no level service and when no level is active.
    static Level::LevelController* ActiveLevel()
    {
        auto levels = Services::ServicesHub::Instance().LevelService();
        return levels ? levels->ActiveLevelController() : nullptr;
    }
};

// Called by the makers, so the view is read when a step is made, not when its kind is registered.
// Without a HUD presenter the handle is empty.
Engine::Handle<Ui::UiViewsIngameMain> HudView(const UiViewTutorialPresenter& presenter)
{
    const auto& hud = presenter.IngameMainPresenter();
    return Engine::Handle<Ui::UiViewsIngameMain>(hud ? hud->View() : nullptr);
}

} // namespace

std::shared_ptr<ITutorialBattle> ITutorialBattle::FromServicesHub() { return std::make_shared<HubTutorialBattle>(); }

// Uses the running game's battle; the other overload accepts any ITutorialBattle.
void RegisterGameplayTutorialSteps() { RegisterGameplayTutorialSteps(ITutorialBattle::FromServicesHub()); }

// The makers run later, each with the presenter that wants the step, and read its services and
// views then. Those that need the battle capture the shared pointer by value, so their steps share
// one object that lives as long as the makers do.
void RegisterGameplayTutorialSteps(std::shared_ptr<ITutorialBattle> battle)
{
    using Presenter = UiViewTutorialPresenter;
    Presenter::RegisterStepKind("MoveJoystick", [](Presenter& p) {
        return std::make_shared<MoveJoystickTutorialStep>(&p, p.CardsDataService(), p.IngameMainPresenter());
    });
    Presenter::RegisterStepKind(
        "KillDummy", [battle](Presenter& p) { return std::make_shared<KillDummyTutorialStep>(&p, HudView(p), battle); });
    Presenter::RegisterStepKind("NextRoom",
                                [](Presenter& p) { return std::make_shared<NextRoomTutorialStep>(&p, HudView(p)); });
    Presenter::RegisterStepKind("FirstBattle",
                                [](Presenter& p) { return std::make_shared<FirstBattleTutorialStep>(&p, HudView(p)); });
    Presenter::RegisterStepKind(
        "ManaFill", [](Presenter& p) { return std::make_shared<ManaFillTutorialStep>(&p, p.IngameMainPresenter()); });
    Presenter::RegisterStepKind("SecondSquad", [battle](Presenter& p) {
        return std::make_shared<SecondSquadTutorialStep>(&p, p.IngameMainPresenter(), p.IngameCardSelectPresenter(),
                                                         p.CardsDataService(), battle);
    });
    Presenter::RegisterStepKind("SecondSquadShowOff", [](Presenter& p) {
        return std::make_shared<SecondSquadShowOffTutorialStep>(&p, HudView(p));
    });
    Presenter::RegisterStepKind("BossMinions",
                                [](Presenter& p) { return std::make_shared<BossMinionsTutorialStep>(&p, HudView(p)); });
    Presenter::RegisterStepKind("Meteorite", [battle](Presenter& p) {
        return std::make_shared<MeteoriteTutorialStep>(&p, p.IngameMainPresenter(), p.IngameCardSelectPresenter(),
                                                       p.CardsDataService(), battle);
    });
    Presenter::RegisterStepKind("Shaman", [battle](Presenter& p) {
        return std::make_shared<ShamanTutorialStep>(&p, p.IngameMainPresenter(), p.IngameCardSelectPresenter(),
                                                    p.CardsDataService(), battle);
    });
    Presenter::RegisterStepKind(
        "BossFight", [battle](Presenter& p) { return std::make_shared<BossFightTutorialStep>(&p, HudView(p), battle); });
}

// --- MoveJoystick ---

MoveJoystickTutorialStep::MoveJoystickTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                                   std::shared_ptr<ICardsDataService> cardsDataService,
                                                   std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter)
    : DialogHandTutorialStep(tutorialPresenter, std::move(ingameMainPresenter)),
      cardsDataService_(std::move(cardsDataService))
{
    // Any link may be missing: the presenter, its view, the joystick, or a first child to serve as
    // the knob. The step then keeps no target instead of failing.
    Ui::UiViewsIngameMain* hud = IngameMainPresenter() ? IngameMainPresenter()->View() : nullptr;
    Engine::GameObject* joystick = hud ? hud->UiScreensIngameJoyStick.Get() : nullptr;
    Engine::Transform* knob =
        joystick && joystick->GetTransform()->ChildCount() > 0 ? joystick->GetTransform()->GetChild(0) : nullptr;
    if (knob) SetTarget(knob, knob->GetGameObject(), true);
}

// Covers a step destroyed while the input area is still raised. After an earlier release it
// changes nothing, as inputRaised_ is false.
MoveJoystickTutorialStep::~MoveJoystickTutorialStep() { ReleaseInput(); }

// Activate gives the player the card named in parameters[0], so an info without one counts as
// incomplete.
std::string MoveJoystickTutorialStep::CheckInfo() const
{
    return WithCardId(DialogHandTutorialStep::CheckInfo(), GetParameter(0));
}

// Hides the mana bar, then waits twice: the card is given after SpawnDelay, and the dialog opens
// DialogDelay after that.
void MoveJoystickTutorialStep::Activate()
{
    if (Ui::UiViewsIngameMain* hud = IngameMainPresenter() ? IngameMainPresenter()->View() : nullptr)
        if (Engine::GameObject* bar = hud->ManaBar.Get()) {
            bar->SetActive(false);
            manaBarHidden_ = true;
        }
    DelayedRxCall(SpawnDelay, [this] {
        if (cardsDataService_) {
            // Finds the card's id, adding the card first if the player lacks it. The step then
            // raises CardPicked itself, as if the card had been chosen from an offer.
            const std::uint32_t id = GetAndIfNoneAdd(*cardsDataService_, GetParameter(0));
            if (auto events = Events()) events->LevelEvents().CardPicked(id);
        }
        // Nested, so its time counts from the giving of the card, and placed outside the test, so
        // the dialog opens even without a cards service.
        DelayedRxCall(DialogDelay, [this] { DialogHandTutorialStep::Activate(); });
    });
}

void MoveJoystickTutorialStep::AllTextsShown()
{
    SetLockClick(false);
    SetJoystickVisibility(true);
    ActivateTargets();
    // Lifts the input area above the tutorial view, so that the player's touch reaches the
    // joystick while the dialog is still up.
    if (Engine::Canvas* canvas = InputAreaCanvas(true)) {
        // Saved only on the first raise; a second pass would read back the true set here and lose
        // the original value.
        if (!inputRaised_) inputOverrideWas_ = canvas->overrideSorting;
        canvas->overrideSorting = true;
        canvas->sortingOrder = RaisedInputSortingOrder;
        inputRaised_ = true;
    }
    // Waits for the first press anywhere the input events report one, which ends the dialog.
    if (auto events = Events())
        pointerDown_.Add(events, events->InputEvents().OnPointerDown(),
                         [this](Engine::PointerEventData*) { OnInputClick(); });
}

// The listener goes before the dialog is hidden, so one press hides it once.
void MoveJoystickTutorialStep::OnInputClick()
{
    ReleaseInput();
    HideDialog();
}

// Can be called repeatedly: the click, Dispose and the destructor all end up here, and the flag
// lets only the first call after a raise touch the canvas.
void MoveJoystickTutorialStep::ReleaseInput()
{
    pointerDown_.Remove();
    if (!inputRaised_) return;
    inputRaised_ = false;
    // Asks with false, so that cleaning up does not add a canvas to an area that has none.
    if (Engine::Canvas* canvas = InputAreaCanvas(false)) {
        canvas->sortingOrder = 0;
        canvas->overrideSorting = inputOverrideWas_;
    }
}

Engine::Canvas* MoveJoystickTutorialStep::InputAreaCanvas(bool add) const
{
    Ui::UiViewsIngameMain* hud = IngameMainPresenter() ? IngameMainPresenter()->View() : nullptr;
    // The true extends the search to inactive children, so a disabled input area is found as well.
    auto* input = hud ? hud->GetGameObject()->GetComponentInChildren<Services::InputManager>(true) : nullptr;
    if (!input) return nullptr;
    Engine::GameObject* area = input->GetGameObject();
    if (Engine::Canvas* canvas = area->GetComponent<Engine::Canvas>()) return canvas;
    // An input area without a canvas of its own gets one: only a canvas sorts above the view.
    return add ? area->AddComponent<Engine::Canvas>() : nullptr;
}

void MoveJoystickTutorialStep::Dispose()
{
    ReleaseInput();
    DialogHandTutorialStep::Dispose();
}

void MoveJoystickTutorialStep::Skip()
{
    // FirstBattle shows the bar again; a skip before it must too, or no later battle has one.
    if (manaBarHidden_)
        if (Ui::UiViewsIngameMain* hud = IngameMainPresenter() ? IngameMainPresenter()->View() : nullptr)
            if (Engine::GameObject* bar = hud->ManaBar.Get()) bar->SetActive(true);
    manaBarHidden_ = false;
    DialogHandTutorialStep::Skip();
}

// --- KillDummy ---

KillDummyTutorialStep::KillDummyTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                             Engine::Handle<Ui::UiViewsIngameMain> inGameMainView,
                                             std::shared_ptr<ITutorialBattle> battle)
    : DialogTutorialStep(tutorialPresenter, inGameMainView),
      battle_(std::move(battle))
{
}

void KillDummyTutorialStep::Activate()
{
    DelayedRxCall(DialogDelay, [this] { DialogTutorialStep::Activate(); });
}

// Reached when the dialog is over, but it only starts the fight. The step really ends through the
// base's FinishStep, called by name once the dummy's death is reported. NextRoom, FirstBattle,
// BossMinions and Meteorite delay their end in the same way.
void KillDummyTutorialStep::FinishStep()
{
    auto events = Events();
    // Listening first: nothing the dummy's wave does can come before the step hears it.
    if (events)
        Engine::AddTo(events->CharacterEvents().OnEnemiesKilledTutorial()->Subscribe(
                          [this](Engine::Unit) { TutorialStep::FinishStep(); }),
                      Disposables);
    // The dummy appears at the origin, and its death must not open the room, because NextRoom has
    // its dialog first. On a normal finish this step does not reset the two settings; only Skip
    // does.
    if (Level::IEnemyService* enemies = battle_ ? battle_->EnemyService() : nullptr) {
        enemies->SetNextSpawnPosition(Engine::Vector3::zero);
        enemies->SetNextCompleteDisabled(true);
        clearingTaken_ = true;
    }
    RequestEnemyWave(0);
    SendAnalytics(TargetAnalytics);
}

void KillDummyTutorialStep::Skip()
{
    GiveClearingBack(battle_.get(), clearingTaken_);
    DialogTutorialStep::Skip();
}

// --- NextRoom ---

void NextRoomTutorialStep::FinishStep()
{
    // The dialog has been read, so the room held back since KillDummy may now count as cleared.
    // The step ends when the player has moved on and RoomChanged arrives.
    RaiseAllEnemiesKilled();
    if (auto events = Events())
        Engine::AddTo(
            events->LevelEvents().RoomChanged()->Subscribe([this](Level::LevelController*) { TutorialStep::FinishStep(); }),
            Disposables);
}

// --- FirstBattle ---

FirstBattleTutorialStep::FirstBattleTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                                 Engine::Handle<Ui::UiViewsIngameMain> inGameMainView)
    : DialogTutorialStep(tutorialPresenter, inGameMainView),
      inGameMainView_(inGameMainView)
{
}

// Brings back the mana bar that MoveJoystick hid, and halts the squad before the delayed dialog.
void FirstBattleTutorialStep::Activate()
{
    if (Ui::UiViewsIngameMain* hud = inGameMainView_.Get())
        if (Engine::GameObject* bar = hud->ManaBar.Get()) bar->SetActive(true);
    StopSquad();
    DelayedRxCall(DialogDelay, [this] { DialogTutorialStep::Activate(); });
}

void FirstBattleTutorialStep::FinishStep()
{
    if (auto events = Events())
        Engine::AddTo(events->CharacterEvents().OnEnemiesWaveCleared()->Subscribe([this](int wave) {
            // The stream reports each cleared wave with its number; only wave 0, requested below,
            // ends the step.
            if (wave == 0) TutorialStep::FinishStep();
        }),
                      Disposables);
    // Requested after the subscription, so the clearing of the wave cannot be missed.
    RequestEnemyWave(0);
    SendAnalytics(FightAnalytics);
}

// --- ManaFill ---

ManaFillTutorialStep::ManaFillTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                           std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter)
    : DialogHandTutorialStep(tutorialPresenter, std::move(ingameMainPresenter))
{
    Ui::UiViewsIngameMain* hud = IngameMainPresenter() ? IngameMainPresenter()->View() : nullptr;
    // Only an object is given, no transform; without a HUD both are null.
    SetTarget(nullptr, hud ? hud->ManaBar.Get() : nullptr, false);
}

// Waits for nothing: wave 1 is requested and the step ends in the same call, so the fight goes on
// under the step that follows. The targets are switched off first, while they are still this
// step's.
void ManaFillTutorialStep::FinishStep()
{
    SendAnalytics(ElixirAnalytics);
    RequestEnemyWave(1);
    DeactivateTargets();
    TutorialStep::FinishStep();
}

// --- SecondSquad ---

SecondSquadTutorialStep::SecondSquadTutorialStep(
    UiViewTutorialPresenter* tutorialPresenter, std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
    std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter,
    std::shared_ptr<ICardsDataService> cardsDataService, std::shared_ptr<ITutorialBattle> battle)
    : PickACardTutorialStep(tutorialPresenter, std::move(ingameMainPresenter), std::move(ingameCardSelectPresenter),
                            std::move(cardsDataService), 2),
      battle_(std::move(battle))
{
}

// Opens no dialog yet. The first one comes when the mana bar reports that it is full, and a picked
// card hides whichever dialog is showing.
void SecondSquadTutorialStep::Activate()
{
    Level::ILevelSpellsController* mana = battle_ ? battle_->SpellsController() : nullptr;
    if (!mana) {
        Corvel::CustomDebug::LogError(std::string(NoLevelError) + "SecondSquad has no mana bar to wait for");
    } else {
        // Keeps the full bar from opening an offer by itself. The step wants its first dialog read
        // before that, and then raises ManaLimitReached in OnDialogHide.
        mana->SetLockCompleteEvent(true);
        fillingTaken_ = true;
        Engine::AddTo(mana->OnManaFilled()->Subscribe([this](bool) { PickACardTutorialStep::Activate(); }), Disposables);
    }
    if (auto events = Events())
        Engine::AddTo(events->LevelEvents().OnCardPicked()->Subscribe([this](std::uint32_t) { HideDialog(); }),
                      Disposables);
}

void SecondSquadTutorialStep::Skip()
{
    GiveFillingBack(battle_.get(), fillingTaken_);
    PickACardTutorialStep::Skip();
}

// nextDialogIndex_ is already one past the dialog on screen: 1 while the first is shown, 2 while
// the second is. The cards are set during the first, before hiding it opens the offer. During the
// second, clicks are locked again, so that picking a card closes it.
void SecondSquadTutorialStep::AllTextsShown()
{
    SetLockClick(false);
    ActivateTargets();
    if (nextDialogIndex_ == 1) SetCards();
    if (nextDialogIndex_ == 2) SetLockClick(true);
}

// After the first dialog the base is left out, since its hide would treat the dialog as finished
// with. Other dialogs take the usual way.
void SecondSquadTutorialStep::OnDialogHide(bool value)
{
    if (nextDialogIndex_ == 1) {
        // The offer opens over the still shown tutorial; the joystick stays hidden.
        if (auto events = Events()) events->LevelEvents().ManaLimitReached();
        return;
    }
    PickACardTutorialStep::OnDialogHide(value);
}

// --- SecondSquadShowOff ---

void SecondSquadShowOffTutorialStep::Activate()
{
    // The wave starts at once and the dialog waits until the enemies are dead. The step ends on
    // the change of room, whether or not the dialog was closed.
    RequestEnemyWave(2);
    auto events = Events();
    if (!events) return;
    roomCleared_.Add(events, events->CharacterEvents().OnAllEnemiesKilled(), [this] {
        // Removed inside its own call, so a later report of killed enemies does not open the
        // dialog again.
        roomCleared_.Remove();
        DialogTutorialStep::Activate();
    });
    Engine::AddTo(
        events->LevelEvents().RoomChanged()->Subscribe([this](Level::LevelController*) { TutorialStep::FinishStep(); }),
        Disposables);
}

void SecondSquadShowOffTutorialStep::Dispose()
{
    // This listener is not in Disposables, so it has to be removed here.
    roomCleared_.Remove();
    DialogTutorialStep::Dispose();
}

// --- BossMinions ---

void BossMinionsTutorialStep::Activate()
{
    StopSquad();
    DialogTutorialStep::Activate();
}

// With two dialogs, for example, the index is 1 after the first, and 1 < 2 shows the next; after
// the second, 2 < 2 fails and the step finishes. The base's hide is not called in either case.
void BossMinionsTutorialStep::OnDialogHide(bool)
{
    // Back to back: the view stays up and the joystick hidden between the dialogs.
    if (nextDialogIndex_ < static_cast<int>(StepInfo().dialogsInfo.size()))
        ShowDialog();
    else
        FinishStep();
}

// Time is released only if this step froze it and it still stands at 0; a scale set by someone
// else since then is left as it is.
void BossMinionsTutorialStep::Skip()
{
    // Meteorite releases the time after its first dialog; a skip before that must.
    if (froze_ && Engine::Time::TimeScale() == 0.0f) Engine::Time::SetTimeScale(NormalTimeScale());
    froze_ = false;
    DialogTutorialStep::Skip();
}

// Freezes the game and lets the waves of minions appear as a show. Time is still frozen when the
// step ends, because the next dialog is read over the standing scene.
void BossMinionsTutorialStep::FinishStep()
{
    Engine::Time::SetTimeScale(0.0f);
    froze_ = true;
    // The wave number is captured by value, since the loop has long ended when the calls run. The
    // five delays set here all count from this moment, not from one another.
    for (int wave = 0; wave < 3; ++wave) DelayedRxCall(WaveDelays[wave], [wave] { RequestEnemyWave(wave); });
    DelayedRxCall(AnalyticsDelay, [] { SendAnalytics(DemoAnalytics); });
    DelayedRxCall(CompleteDelay, [this] { TutorialStep::FinishStep(); });
}

// --- Meteorite ---

MeteoriteTutorialStep::MeteoriteTutorialStep(
    UiViewTutorialPresenter* tutorialPresenter, std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
    std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter,
    std::shared_ptr<ICardsDataService> cardsDataService, std::shared_ptr<ITutorialBattle> battle)
    : DialogHandTutorialStep(tutorialPresenter, std::move(ingameMainPresenter), 3),
      ingameCardSelectPresenter_(std::move(ingameCardSelectPresenter)),
      cardsDataService_(std::move(cardsDataService)),
      battle_(std::move(battle))
{
}

// OnDialogHide forces the card named in parameters[0] into the offer, so the id has to be there.
std::string MeteoriteTutorialStep::CheckInfo() const
{
    return WithCardId(DialogHandTutorialStep::CheckInfo(), GetParameter(0));
}

void MeteoriteTutorialStep::AllTextsShown()
{
    SetLockClick(false);
    ActivateTargets();
    // While the second dialog is up clicks are locked, so the player has to pick the card;
    // OnCardPicked unlocks them.
    if (nextDialogIndex_ == 2) SetLockClick(true);
}

// Hiding the first dialog sets the whole step going: time runs, mana drops, the room's clearing is
// held back, and two events are awaited, the killing of the enemies and the opening of the offer.
// They may come in either order, which is why cardsShown_ and allKilled_ remember them.
void MeteoriteTutorialStep::OnDialogHide(bool value)
{
    if (nextDialogIndex_ == 1) {
        Engine::Time::SetTimeScale(1.0f);
        DropManaShower();
        if (Level::IEnemyService* enemies = battle_ ? battle_->EnemyService() : nullptr) {
            enemies->SetNextCompleteDisabled(true);
            clearingTaken_ = true;
        }
        auto events = Events();
        if (events)
            Engine::AddTo(events->CharacterEvents().OnEnemiesKilledTutorial()->Subscribe([this](Engine::Unit) {
                // If the offer has already been shown, the next dialog opens now. If the enemies
                // die first, only the flag is set, and OnCardPicked finishes the step instead.
                allKilled_ = true;
                if (cardsShown_) ShowDialog();
            }),
                          Disposables);
        if (ingameCardSelectPresenter_ && cardsDataService_) {
            // The offer is narrowed to this one card, added to the player's cards if missing. The
            // flag makes Skip lift the restriction.
            ingameCardSelectPresenter_->SetForcedCards({GetAndIfNoneAdd(*cardsDataService_, GetParameter(0))});
            forced_ = true;
            Engine::AddTo(ingameCardSelectPresenter_->OnShow()->Subscribe([this, events](Pellik::UiPresenter<>*) {
                // An offer without tiles has nothing to point at, so it is passed over and the
                // step waits for the next showing.
                Ui::UiViewCardItem* first = FirstOfferTile(*ingameCardSelectPresenter_);
                if (!first) return;
                cardsShown_ = true;
                ShowDialog();
                SetTarget(first->GetTransform(), first->GetGameObject(), false);
                // Subscribed only now, so cards picked before this offer do not count.
                if (events)
                    Engine::AddTo(
                        events->LevelEvents().OnCardPicked()->Subscribe([this](std::uint32_t) { OnCardPicked(); }),
                        Disposables);
            }),
                          Disposables);
        }
    }
    // Runs for the first dialog too, once the listeners above are in place.
    DialogHandTutorialStep::OnDialogHide(value);
}

void MeteoriteTutorialStep::Skip()
{
    // An empty list ends the forcing; otherwise a later battle's offer would still be narrowed to
    // the tutorial's card.
    if (forced_ && ingameCardSelectPresenter_) ingameCardSelectPresenter_->SetForcedCards({});
    forced_ = false;
    GiveClearingBack(battle_.get(), clearingTaken_);
    DialogHandTutorialStep::Skip();
}

// Creates Count containers of mana loot under the level. Without a level it logs an error and the
// step goes on.
void MeteoriteTutorialStep::DropManaShower()
{
    Engine::Transform* level = battle_ ? battle_->LevelTransform() : nullptr;
    if (!level) {
        Corvel::CustomDebug::LogError(std::string(NoLevelError) + "Meteorite drops no mana");
        return;
    }
    const BabkaManaLoot loot;
    for (int i = 0; i < BabkaManaLoot::Count; ++i) {
        Engine::GameObject* container = Engine::GameObject::Create(ContainerName);
        Engine::Transform* t = container->GetTransform();
        t->SetParent(level, false);
        // Set after the parent, so the point holds in world space wherever the level stands. The
        // containers share it, and only the random turn about the vertical axis tells them apart.
        t->SetPosition(BabkaManaLoot::Position);
        t->SetRotation(Engine::Quaternion::Euler(0.0f, static_cast<float>(Engine::Random::Range(0, 360)), 0.0f));
        container->AddComponent<Level::ContainerLoot>()->Initialize(nullptr, loot);
    }
}

// Closes the card dialog and takes the pointer off the tile, which goes away with the offer. If
// enemies are still alive the step waits for their death, which opens the next dialog.
void MeteoriteTutorialStep::OnCardPicked()
{
    SendAnalytics(MeteorAnalytics);
    HideDialog();
    SetTarget(nullptr, nullptr, false);
    DeactivateTargets();
    SetLockClick(false);
    if (allKilled_) FinishStep();
}

void MeteoriteTutorialStep::FinishStep()
{
    // The end can be reached both from a picked card and from the last dialog. The flag keeps the
    // room from being announced as cleared twice.
    if (finishing_) return;
    finishing_ = true;
    RaiseAllEnemiesKilled();
    if (auto events = Events())
        Engine::AddTo(events->LevelEvents().RoomChanged()->Subscribe([this](Level::LevelController*) {
            DeactivateTargets();
            TutorialStep::FinishStep();
        }),
                      Disposables);
}

// --- Shaman ---

ShamanTutorialStep::ShamanTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                       std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                                       std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter,
                                       std::shared_ptr<ICardsDataService> cardsDataService,
                                       std::shared_ptr<ITutorialBattle> battle)
    : PickACardTutorialStep(tutorialPresenter, std::move(ingameMainPresenter), ingameCardSelectPresenter,
                            std::move(cardsDataService), 3),
      ingameCardSelectPresenter_(std::move(ingameCardSelectPresenter)),
      battle_(std::move(battle))
{
}

// The first dialog opens at once through the base, and hiding it sends wave 0. The second opens
// when the mana bar is full, and hiding that opens the forced offer. A picked card hides the
// dialog then showing.
void ShamanTutorialStep::Activate()
{
    StopSquad();
    // The level's mana bar is looked up where it is used: it goes with the level.
    Level::ILevelSpellsController* aceOfBase = battle_ ? battle_->SpellsController() : nullptr;
    // Without a mana bar the first dialog still opens, but nothing here will call up the second.
    if (!aceOfBase) {
        Corvel::CustomDebug::LogError(std::string(NoLevelError) + "Shaman has no mana bar to take over");
    } else {
        // The bar may fill in the middle of the wave; holding its completion lets the second
        // dialog come before the offer.
        aceOfBase->SetLockCompleteEvent(true);
        fillingTaken_ = true;
        Engine::AddTo(aceOfBase->OnManaFilled()->Subscribe([this](bool) {
            manaFilled_ = true;
            ShowDialog();
        }),
                      Disposables);
    }
    if (auto events = Events()) {
        Engine::AddTo(events->LevelEvents().OnCardPicked()->Subscribe([this](std::uint32_t) { HideDialog(); }),
                      Disposables);
        Engine::AddTo(
            events->CharacterEvents().OnEnemiesWaveCleared()->Subscribe([this](int wave) { OnWaveCleared(wave); }),
            Disposables);
    }
    if (ingameCardSelectPresenter_)
        Engine::AddTo(
            ingameCardSelectPresenter_->OnShow()->Subscribe([](Pellik::UiPresenter<>*) { SendAnalytics(OfferAnalytics); }),
            Disposables);
    // Comes after the subscriptions, so that nothing following from the first dialog is missed.
    PickACardTutorialStep::Activate();
}

void ShamanTutorialStep::Skip()
{
    GiveFillingBack(battle_.get(), fillingTaken_);
    PickACardTutorialStep::Skip();
}

void ShamanTutorialStep::AllTextsShown()
{
    SetLockClick(false);
    ActivateTargets();
    // The cards are forced while the second dialog is still up, because hiding it raises
    // ManaLimitReached and opens the offer.
    if (nextDialogIndex_ == 2) SetCards();
    if (nextDialogIndex_ == 3) SetLockClick(true);
}

// The first hide starts the wave and then takes the base's way; the second returns early, so the
// tutorial view stays up.
void ShamanTutorialStep::OnDialogHide(bool value)
{
    if (nextDialogIndex_ == 1) {
        RequestEnemyWave(0);
        SendAnalytics(FirstWaveAnalytics);
    } else if (nextDialogIndex_ == 2) {
        // The forced offer opens over the still shown tutorial.
        if (auto events = Events()) events->LevelEvents().ManaLimitReached();
        return;
    }
    PickACardTutorialStep::OnDialogHide(value);
}

// Keeps the script from stalling: if wave 0 is dead and the bar never filled, the rest is filled
// in, and OnManaFilled leads to the second dialog. Other waves, or a bar that was full before,
// change nothing.
void ShamanTutorialStep::OnWaveCleared(int wave)
{
    if (wave != 0 || manaFilled_) return;
    if (Level::ILevelSpellsController* aceOfBase = battle_ ? battle_->SpellsController() : nullptr)
        aceOfBase->TutorCheatFill();
}

// --- BossFight ---

BossFightTutorialStep::BossFightTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                             Engine::Handle<Ui::UiViewsIngameMain> inGameMainView,
                                             std::shared_ptr<ITutorialBattle> battle)
    : DialogTutorialStep(tutorialPresenter, inGameMainView, 2),
      battle_(std::move(battle))
{
}

// Two waves carry this step. Clearing wave 1 opens the first dialog, hiding it calls wave 2, and
// clearing that opens the second dialog, after which the player walks to the arc.
void BossFightTutorialStep::Activate()
{
    StopSquad();
    SendAnalytics(SecondWaveAnalytics);
    if (auto events = Events())
        Engine::AddTo(events->CharacterEvents().OnEnemiesWaveCleared()->Subscribe([this](int wave) {
            if (wave == 1)
                DialogTutorialStep::Activate();
            else if (wave == 2)
                ShowDialog();
        }),
                      Disposables);
    RequestEnemyWave(1);
}

void BossFightTutorialStep::OnDialogHide(bool value)
{
    if (nextDialogIndex_ == 1) {
        RequestEnemyWave(2);
        SendAnalytics(BossWaveAnalytics);
        if (Level::IEnemyService* enemies = battle_ ? battle_->EnemyService() : nullptr) {
            // Clearing wave 2 must not open the way out by itself; the second dialog comes first,
            // and then OnDialogHide announces the cleared room.
            enemies->SetNextCompleteDisabled(true);
            clearingTaken_ = true;
        }
        DialogTutorialStep::OnDialogHide(value);
        return;
    }
    // Any index other than 1 or 2 needs nothing special and goes to the base.
    if (nextDialogIndex_ != 2) {
        DialogTutorialStep::OnDialogHide(value);
        return;
    }
    RaiseAllEnemiesKilled();
    if (auto events = Events())
        arcEntered_.Add(events, events->LevelEvents().OnArcEntered(), [this] {
            // Removed before finishing, so that entering the arc again cannot end the step twice.
            arcEntered_.Remove();
            TutorialStep::FinishStep();
        });
    // Past every dialog: the base hide below must not finish the step; the arc does.
    nextDialogIndex_ = 666;
    DialogTutorialStep::OnDialogHide(value);
    // The step's streams end here; the arc listener stays until the arc is entered.
    DialogTutorialStep::Dispose();
}

// The full disposal, which also drops the arc listener; OnDialogHide calls the base's version by
// name to spare it.
void BossFightTutorialStep::Dispose()
{
    arcEntered_.Remove();
    DialogTutorialStep::Dispose();
}

void BossFightTutorialStep::Skip()
{
    // Only has an effect after the first dialog was hidden, as the clearing is not taken over
    // before that.
    GiveClearingBack(battle_.get(), clearingTaken_);
    DialogTutorialStep::Skip();
}

} // namespace Brimrock::Flow
