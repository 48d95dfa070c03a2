/*
 * Builds the tutorial's steps from the settings through a table of factories keyed by internal id,
 * and leads the player through them one at a time. Gameplay steps come first and meta steps
 * follow, in one run of indexes whose current value is kept in the player's data. When a step
 * reports its end, StepCompleted sends the analytics, moves the index on, asks for a save and
 * activates the next step. CheckData prepares the stored position, TryStartMoveJoystickTutorial
 * begins the gameplay run, and the skip commands end the gameplay part or the whole tutorial. Step
 * kinds must be registered before a presenter is constructed, because the constructor makes the
 * steps.
 */
#include "composition/tutorial/UiViewTutorialPresenter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/AddTo.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/level/ILevelService.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/dev/IUaService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/UiSchemeBuilder.h"
#include "ui/ingame/UiViewInGamePause.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"
#include "ui/menu/screens/UiViewPopupCardInfo.h"
#include "ui/menu/screens/UiViewsChestInfo.h"
#include "ui/menu/screens/UiViewsChestReward.h"
#include "ui/menu/screens/UiViewsMainMenuButtonsBar.h"
#include "ui/menu/screens/UiViewsMainMenuCards.h"
#include "ui/menu/screens/UiViewsMainMenuLocations.h"

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <typeinfo>

namespace Brimrock::Flow {

namespace {

// The level is held both by the player and by the level service, so callers set the two together.
// Without the service the player's value alone changes.
void SetLevelServiceLevel(int level)
{
    if (auto levels = Services::ServicesHub::Instance().LevelService()) levels->SetCurrentLevel(level);
}

std::map<std::string, UiViewTutorialPresenter::StepFactory>& StepKinds()
{
    // A local static is built on the first call, so kinds can be registered from other files'
    // static initializers whatever order those run in.
    static std::map<std::string, UiViewTutorialPresenter::StepFactory> kinds{
        {"Initial", [](UiViewTutorialPresenter&) { return std::make_shared<InitialTutorialStep>(); }}};
    return kinds;
}

// The class name with its namespace, dotted as the type registry writes names.
std::string StepClassName(const ITutorialStep& step)
{
    // For InitialTutorialStep this gives "Brimrock.Flow.InitialTutorialStep". The demangled text
    // is allocated with malloc, hence std::free as the deleter; if demangling fails, the raw name
    // is used.
    const char* mangled = typeid(step).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    // Replacing two characters by one moves the rest left, so the search resumes right after the
    // new dot.
    for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1)) name.replace(at, 2, ".");
    return name;
}

} // namespace

void UiViewTutorialPresenter::RegisterStepKind(const std::string& internalId, StepFactory factory)
{
    // A second registration under the same id replaces the first. Steps that were already made
    // keep the factory's earlier result.
    StepKinds()[internalId] = std::move(factory);
}

void UiViewTutorialPresenter::UnregisterStepKind(const std::string& internalId) { StepKinds().erase(internalId); }

// The shorter form passes null for the ten other collaborators; the methods here check the
// optional ones before use.
UiViewTutorialPresenter::UiViewTutorialPresenter(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                                                 std::shared_ptr<Data::TutorialSettings> tutorialSettings,
                                                 std::shared_ptr<IStateChangeController> stateChangeController,
                                                 std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter)
    : UiViewTutorialPresenter(std::move(signalBus), std::move(player), std::move(tutorialSettings),
                              std::move(stateChangeController), std::move(ingameMainPresenter), nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
{
}

UiViewTutorialPresenter::UiViewTutorialPresenter(
    std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
    std::shared_ptr<Data::TutorialSettings> tutorialSettings, std::shared_ptr<IStateChangeController> stateChangeController,
    std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
    std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter,
    std::shared_ptr<Ui::UiViewInGamePausePresenter> inGamePausePresenter,
    std::shared_ptr<Ui::UiViewsIngameResultWinPresenter> resultWinPresenter,
    std::shared_ptr<ICardsDataService> cardsDataService,
    std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> locationsPresenter,
    std::shared_ptr<Ui::UiViewsChestInfoPresenter> chestInfoPresenter,
    std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> menuButtonsBarPresenter,
    std::shared_ptr<Ui::UiViewsMainMenuCardsPresenter> cardsPresenter,
    std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter,
    std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfoPresenter)
    : signalBus_(std::move(signalBus)),
      player_(std::move(player)),
      tutorialSettings_(std::move(tutorialSettings)),
      stateChangeController_(std::move(stateChangeController)),
      ingameMainPresenter_(std::move(ingameMainPresenter)),
      ingameCardSelectPresenter_(std::move(ingameCardSelectPresenter)),
      inGamePausePresenter_(std::move(inGamePausePresenter)),
      resultWinPresenter_(std::move(resultWinPresenter)),
      cardsDataService_(std::move(cardsDataService)),
      locationsPresenter_(std::move(locationsPresenter)),
      chestInfoPresenter_(std::move(chestInfoPresenter)),
      menuButtonsBarPresenter_(std::move(menuButtonsBarPresenter)),
      cardsPresenter_(std::move(cardsPresenter)),
      chestRewardPresenter_(std::move(chestRewardPresenter)),
      cardInfoPresenter_(std::move(cardInfoPresenter))
{
    // The player and the settings are the two collaborators the run cannot do without: the active
    // checks read both with no null test.
    if (!player_) throw Engine::ArgumentNullException("player");
    if (!tutorialSettings_) throw Engine::ArgumentNullException("tutorialSettings");
    // Both counts come from the settings, not from the steps made, and must be set before any
    // query about the run. With 5 gameplay and 4 meta steps, gameplaySteps_ is 5 and stepCount_ is
    // 9.
    gameplaySteps_ = static_cast<int>(tutorialSettings_->GameplayTutorialSteps.size());
    stepCount_ = gameplaySteps_ + static_cast<int>(tutorialSettings_->MetaTutorialSteps.size());
    // The factories receive this presenter while it is still under construction, so they can rely
    // on the members set above but not on anything Initialize does.
    CreateSteps();
}

UiViewTutorialPresenter::~UiViewTutorialPresenter()
{
    // Steps can be shared and outlive the presenter, while dialog steps keep a raw pointer to it;
    // disposing them here drops the subscriptions and timers that could still use it. After
    // Dispose has run this is a second call, so a step's Dispose must bear being repeated.
    for (auto& step : tutorialSteps_) step->Dispose();
}

void UiViewTutorialPresenter::CreateSteps()
{
    // The order of the two loops fixes the indexes: gameplay steps have to come before meta steps,
    // because the active checks split the range at gameplaySteps_.
    for (const auto& info : tutorialSettings_->GameplayTutorialSteps) CreateStep(info);
    for (const auto& info : tutorialSettings_->MetaTutorialSteps) CreateStep(info);
    if (tutorialSteps_.empty()) {
        // Content without steps: the run checks still answer by the settings' counts.
        Corvel::CustomDebug::LogWarning(NoStepsWarning);
        return;
    }
    // A raw pointer into tutorialSteps_, which owns the steps.
    currentStep_ = tutorialSteps_.front().get();
}

void UiViewTutorialPresenter::CreateStep(const Data::TutorialStepInfo& info)
{
    // An id with no factory, an empty factory or a null result adds neither a step nor an
    // unusable_ entry, so the two lists keep matching.
    auto kind = StepKinds().find(info.internalId);
    if (kind == StepKinds().end() || !kind->second) return;
    std::shared_ptr<ITutorialStep> step = kind->second(*this);
    if (!step) return;
    AddStep(step);
    Engine::AddTo(step->OnComplete()->Subscribe([this](int index) { StepCompleted(index); }), Disposables);
    // The index is the step's place in the list: the third step added gets 2. It comes back
    // through OnComplete and decides which step follows.
    step->SetIndex(static_cast<int>(tutorialSteps_.size()) - 1);
    // Has to come before CheckInfo, which judges the step by this info.
    step->SetStepInfo(info);
    std::string problem;
    // CheckInfo belongs to TutorialStep, not to the interface; a step of another base counts as
    // usable.
    if (auto* checked = dynamic_cast<TutorialStep*>(step.get())) problem = checked->CheckInfo();
    if (!problem.empty())
        Corvel::CustomDebug::LogError(std::string(BadStepInfoError) + std::to_string(step->Index()) + " " +
                                      info.internalId + ": " + problem);
    // One entry per step in the same order, read by index in ActivateCurrentStep. An unusable step
    // stays in the list so that the later indexes do not shift.
    unusable_.push_back(!problem.empty());
}

void UiViewTutorialPresenter::Initialize()
{
    UiPresenter::Initialize();
    if (View()) Hide();
    // The service is optional; without it the tutorial runs as usual but has no skip commands.
    auto ua = Services::ServicesHub::Instance().UaService();
    if (!ua) return;
    Engine::AddTo(ua->Gameplay().OnTutorialSkipped()->Subscribe([this] { SkipTutorial(); }), Disposables);
    Engine::AddTo(ua->Gameplay().OnGameplayTutorialSkipped()->Subscribe([this] { SkipGameplayTutorial(); }), Disposables);
}

void UiViewTutorialPresenter::Dispose()
{
    for (auto& step : tutorialSteps_) step->Dispose();
    UiPresenter::Dispose();
}

bool UiViewTutorialPresenter::IsGameplayTutorialActive() const
{
    // With 5 gameplay and 4 meta steps, stored values 0 to 4 are gameplay, 5 to 8 are meta, and 9
    // means both parts are done.
    return tutorialSettings_->TutorialEnabled && player_->CurrentTutorialStep() < gameplaySteps_;
}

bool UiViewTutorialPresenter::IsMetaTutorialActive() const
{
    const int step = player_->CurrentTutorialStep();
    return tutorialSettings_->TutorialEnabled && gameplaySteps_ <= step && step < stepCount_;
}

void UiViewTutorialPresenter::CheckData()
{
    // A gameplay run that was left halfway starts again: a player stored at step 3 of 5 goes back
    // to step 0, chapter 0, level 0. Nothing is activated yet; that is left to
    // TryStartMoveJoystickTutorial.
    if (IsGameplayTutorialActive()) {
        SetTutorialStep(0);
        player_->SetCurrentChapter(0);
        player_->SetCurrentLevel(0);
        SetLevelServiceLevel(player_->CurrentLevel());
    }
    if (IsMetaTutorialActive()) {
        // The meta part resumes where it stopped. Storing the same value again looks redundant,
        // but it points currentStep_, which the constructor set to the first step, at the stored
        // one.
        SetTutorialStep(player_->CurrentTutorialStep());
        ActivateCurrentStep();
    }
    // Level 0 of chapter 0 is where the gameplay tutorial is played, so with the tutorial off a
    // player standing there is moved to level 1.
    if (!tutorialSettings_->TutorialEnabled && player_->CurrentChapter() == 0 && player_->CurrentLevel() == 0) {
        player_->SetCurrentLevel(1);
        SetLevelServiceLevel(1);
    }
}

void UiViewTutorialPresenter::Restore()
{
    // Gives back what a step may have taken: the heroes, normal game speed, the player's input and
    // the main battle screen.
    if (auto heroes = Services::ServicesHub::Instance().HeroesGroupService()) heroes->Restore();
    Engine::Time::SetTimeScale(1.0f);
    if (signalBus_) signalBus_->Fire(SignalAllowedPlayerInput(true));
    if (ingameMainPresenter_) ingameMainPresenter_->Show();
}

bool UiViewTutorialPresenter::TryStartMoveJoystickTutorial()
{
    if (!IsGameplayTutorialActive()) return false;
    if (ingameMainPresenter_) ingameMainPresenter_->Show();
    // Must precede StepCompleted, which can run through to the end of the gameplay part and lift
    // the restriction. With a single gameplay step the reverse order would hide the home button
    // after it had been given back.
    RestrictExitToMenu(true);
    // Step 0 does nothing when activated, so it is completed from here; this activates step 1.
    StepCompleted(0);
    return true;
}

void UiViewTutorialPresenter::SetTutorialStep(int value)
{
    player_->SetCurrentTutorialStep(value);
    // A value outside the list is still stored in the player's data, but currentStep_ stays on the
    // step it had. The range test in ActivateCurrentStep keeps that old step from being started
    // again.
    if (value >= 0 && value < static_cast<int>(tutorialSteps_.size()))
        currentStep_ = tutorialSteps_[static_cast<std::size_t>(value)].get();
}

void UiViewTutorialPresenter::ActivateCurrentStep()
{
    // Kept as a local because completing an unusable step below moves the player's index on before
    // control returns here.
    const int index = player_->CurrentTutorialStep();
    const int count = static_cast<int>(tutorialSteps_.size());
    if (index >= 0 && index < count && currentStep_) {
        Corvel::CustomDebug::Log("Tutorial step started " + std::to_string(index) + "/" + std::to_string(count) + ":" +
                                 StepClassName(*currentStep_));
        // An unusable step completes without being activated, and StepCompleted calls back into
        // this method, so several in a row are passed in one nested chain.
        if (unusable_[static_cast<std::size_t>(index)])
            StepCompleted(index);
        else
            currentStep_->Activate();
    }
    // Comparing the local index too keeps the end of the gameplay part from being announced twice.
    // With 5 gameplay steps and step 4 unusable, the nested call handles index 5; back in the
    // outer call the player is at 5 but index is 4, so nothing repeats.
    if (player_->CurrentTutorialStep() == gameplaySteps_ && index == gameplaySteps_) {
        Corvel::CustomDebug::Log(GameplayCompletedMessage);
        RestrictExitToMenu(false);
    }
}

void UiViewTutorialPresenter::StepCompleted(int index)
{
    // Sent before SetTutorialStep, which would replace currentStep_ with the next step and its
    // analytics id.
    if (currentStep_) TutorialStep::SendAnalytics(currentStep_->StepInfo().analyticsId);
    SetTutorialStep(index + 1);
    // Fired once the new index is stored, so that the save can contain it, and before the next
    // step starts.
    if (signalBus_) signalBus_->Fire(SignalSaveGame{});
    ActivateCurrentStep();
}

void UiViewTutorialPresenter::RestrictExitToMenu(bool value)
{
    // Works one way: lifting the restriction unlocks the in-game screens, but setting it locks
    // nothing here and just hides the pause screen's home button.
    if (!value && uiSchemeInGame_) uiSchemeInGame_->UnLock();
    if (Ui::UiViewInGamePause* pause = inGamePausePresenter_ ? inGamePausePresenter_->View() : nullptr)
        if (Engine::Button* home = pause->ButtonHome.Get()) home->GetGameObject()->SetActive(!value);
}

void UiViewTutorialPresenter::SkipSteps(int count)
{
    const int made = static_cast<int>(tutorialSteps_.size());
    // Bounded by the steps really made, since the caller may pass the settings' count. Steps
    // already finished or not yet started are skipped as well.
    for (int i = 0; i < count && i < made; ++i) {
        ITutorialStep& step = *tutorialSteps_[static_cast<std::size_t>(i)];
        // Skip, which also undoes a step's outside changes, is not part of the interface; other
        // steps are just disposed.
        if (auto* own = dynamic_cast<TutorialStep*>(&step))
            own->Skip();
        else
            step.Dispose();
    }
    // Disposing the steps leaves the view's own animations running, so they are stopped separately
    // before the view is hidden.
    if (UiViewTutorial* view = View()) view->Stop();
    if (IsShow()) Hide();
}

void UiViewTutorialPresenter::SkipGameplayTutorial()
{
    if (!IsGameplayTutorialActive()) return;
    SkipSteps(gameplaySteps_);
    // Goes past the remaining steps without StepCompleted, so no completion analytics are sent for
    // them. Activating index gameplaySteps_ starts the first meta step, if there is one, and gives
    // back the way to the menu.
    SetTutorialStep(gameplaySteps_);
    ActivateCurrentStep();
    ToMenuAndFirstLevel();
}

void UiViewTutorialPresenter::SkipTutorial()
{
    if (!IsGameplayTutorialActive() && !IsMetaTutorialActive()) return;
    SkipSteps(static_cast<int>(tutorialSteps_.size()));
    // What the end of the gameplay run would have given back: the way home, the run's screens.
    RestrictExitToMenu(false);
    // No ActivateCurrentStep follows, unlike in SkipGameplayTutorial: the steps have been disposed
    // and none is to start.
    SetTutorialStep(SkippedStep);
    ToMenuAndFirstLevel();
}

void UiViewTutorialPresenter::ToMenuAndFirstLevel()
{
    player_->SetCurrentLevel(1);
    SetLevelServiceLevel(1);
    // Both callers have set the tutorial step by now, so this save request covers the new step and
    // the new level together.
    if (signalBus_) signalBus_->Fire(SignalSaveGame{});
    if (uiSchemeInGame_) uiSchemeInGame_->UnLock();
    if (stateChangeController_) stateChangeController_->SetState(EGameState::InMenu);
}

} // namespace Brimrock::Flow

// Registers three ways to construct the presenter, with 15, 5 and 4 arguments, so it can also be
// made where the menu and reward screens' presenters are not supplied. A new collaborator has to
// be added to the matching list here as well as to the constructor.
BRIM_TYPE(Brimrock::Flow::UiViewTutorialPresenter, "Brimrock.Flow",
          .Implements<Brimrock::Flow::IGameplayTutorial>()
          .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IPlayer>,
                std::shared_ptr<Brimrock::Data::TutorialSettings>, std::shared_ptr<Brimrock::Flow::IStateChangeController>,
                std::shared_ptr<Brimrock::Ui::UiViewsIngameMainPresenter>,
                std::shared_ptr<Brimrock::Ui::UiViewsIngameCardSelectPresenter>,
                std::shared_ptr<Brimrock::Ui::UiViewInGamePausePresenter>,
                std::shared_ptr<Brimrock::Ui::UiViewsIngameResultWinPresenter>,
                std::shared_ptr<Brimrock::Flow::ICardsDataService>,
                std::shared_ptr<Brimrock::Ui::UiViewsMainMenuLocationsPresenter>,
                std::shared_ptr<Brimrock::Ui::UiViewsChestInfoPresenter>,
                std::shared_ptr<Brimrock::Ui::UiViewsMainMenuButtonsBarPresenter>,
                std::shared_ptr<Brimrock::Ui::UiViewsMainMenuCardsPresenter>,
                std::shared_ptr<Brimrock::Ui::UiViewsChestRewardPresenter>,
                std::shared_ptr<Brimrock::Ui::UiViewPopupCardInfoPresenter>>()
          .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IPlayer>,
                std::shared_ptr<Brimrock::Data::TutorialSettings>, std::shared_ptr<Brimrock::Flow::IStateChangeController>,
                std::shared_ptr<Brimrock::Ui::UiViewsIngameMainPresenter>>()
          .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IPlayer>,
                std::shared_ptr<Brimrock::Data::TutorialSettings>, std::shared_ptr<Brimrock::Flow::IStateChangeController>>())
