/*
 * Reads the tutorial's progress from a single step index kept by the player and splits it into two
 * runs by the lengths of the settings' step lists. The boot check and the skip commands move that
 * index, and with it the player's level, which is passed on to the level service as well. Both
 * skips end on the same path: level 1, a save signal, then the menu state.
 */
#include "game/flow/tutorial/UiViewTutorialPresenter.h"

#include "devtools/game/IUaService.h"
#include "engine/core/Time.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/AddTo.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/level/ILevelService.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/ingame/UiViewsIngameMain.h"

namespace Brimrock::Flow {

namespace {

void SetLevelServiceLevel(int level)
{
    // Without a level service the call does nothing, and only the player's own level changes.
    if (auto levels = Services::ServicesHub::Instance().LevelService()) levels->SetCurrentLevel(level);
}

} // namespace

UiViewTutorialPresenter::UiViewTutorialPresenter(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                                                 std::shared_ptr<Data::TutorialSettings> tutorialSettings,
                                                 std::shared_ptr<IStateChangeController> stateChangeController,
                                                 std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter)
    : signalBus_(std::move(signalBus)),
      player_(std::move(player)),
      tutorialSettings_(std::move(tutorialSettings)),
      stateChangeController_(std::move(stateChangeController)),
      ingameMainPresenter_(std::move(ingameMainPresenter))
{
    // The player and the settings are used unchecked later, so they are required. The signal bus,
    // state controller and HUD presenter may be null and are tested at each use.
    if (!player_) throw Engine::ArgumentNullException("player");
    if (!tutorialSettings_) throw Engine::ArgumentNullException("tutorialSettings");
    gameplaySteps_ = static_cast<int>(tutorialSettings_->GameplayTutorialSteps.size());
    // With 3 gameplay and 2 meta steps, indices 0 to 2 are the gameplay run, 3 and 4 the meta run,
    // and 5 or more neither. The counts are taken once, so later changes to the lists are not
    // seen.
    stepCount_ = gameplaySteps_ + static_cast<int>(tutorialSettings_->MetaTutorialSteps.size());
}

void UiViewTutorialPresenter::Initialize()
{
    auto ua = Services::ServicesHub::Instance().UaService();
    if (!ua) return;
    // Both handlers capture a bare this, so Dispose() must release them before the object is
    // destroyed.
    Engine::AddTo(ua->Gameplay().OnTutorialSkipped()->Subscribe([this] { SkipTutorial(); }), disposables_);
    Engine::AddTo(ua->Gameplay().OnGameplayTutorialSkipped()->Subscribe([this] { SkipGameplayTutorial(); }), disposables_);
}

bool UiViewTutorialPresenter::IsGameplayTutorialActive() const
{
    return tutorialSettings_->TutorialEnabled && player_->CurrentTutorialStep() < gameplaySteps_;
}

bool UiViewTutorialPresenter::IsMetaTutorialActive() const
{
    const int step = player_->CurrentTutorialStep();
    return tutorialSettings_->TutorialEnabled && gameplaySteps_ <= step && step < stepCount_;
}

void UiViewTutorialPresenter::CheckData()
{
    if (IsGameplayTutorialActive()) {
        // A battle is not resumed midway: a saved step 2 of 3 goes back to 0 together with the
        // chapter and level.
        SetTutorialStep(0);
        player_->SetCurrentChapter(0);
        player_->SetCurrentLevel(0);
        SetLevelServiceLevel(player_->CurrentLevel());
    }
    if (IsMetaTutorialActive()) {
        SetTutorialStep(player_->CurrentTutorialStep());
        ActivateCurrentStep();
    }
    // Applies only with the tutorial switched off; with it on, chapter 0, level 0 is where the
    // gameplay run starts.
    if (!tutorialSettings_->TutorialEnabled && player_->CurrentChapter() == 0 && player_->CurrentLevel() == 0) {
        player_->SetCurrentLevel(1);
        SetLevelServiceLevel(1);
    }
}

void UiViewTutorialPresenter::Restore()
{
    if (auto heroes = Services::ServicesHub::Instance().HeroesGroupService()) heroes->Restore();
    // Set to 1 whatever the scale was before, so a slowed or stopped game runs again.
    Engine::Time::SetTimeScale(1.0f);
    if (signalBus_) signalBus_->Fire(SignalAllowedPlayerInput(true));
    if (ingameMainPresenter_) ingameMainPresenter_->Show();
}

bool UiViewTutorialPresenter::TryStartMoveJoystickTutorial()
{
    if (!IsGameplayTutorialActive()) return false;
    // The first room is the joystick step's: the HUD it points at comes up. The step itself
    // (its hand, the home button held back, its completion) arrives with the steps.
    if (ingameMainPresenter_) ingameMainPresenter_->Show();
    return true;
}

void UiViewTutorialPresenter::SetTutorialStep(int value) { player_->SetCurrentTutorialStep(value); }

void UiViewTutorialPresenter::ActivateCurrentStep()
{
    // Equality holds only on the first index after the gameplay run, so later meta steps log
    // nothing.
    if (player_->CurrentTutorialStep() == gameplaySteps_) Corvel::CustomDebug::Log("Gameplay tutorial completed");
}

void UiViewTutorialPresenter::SkipGameplayTutorial()
{
    if (!IsGameplayTutorialActive()) return;
    // This index is the first meta step, so the meta run, if it has steps, is still ahead after
    // this skip.
    SetTutorialStep(gameplaySteps_);
    ActivateCurrentStep();
    ToMenuAndFirstLevel();
}

void UiViewTutorialPresenter::SkipTutorial()
{
    // Once both runs are over the command is ignored; otherwise it would send an advanced player
    // back to level 1.
    if (!IsGameplayTutorialActive() && !IsMetaTutorialActive()) return;
    SetTutorialStep(SkippedStep);
    ToMenuAndFirstLevel();
}

void UiViewTutorialPresenter::ToMenuAndFirstLevel()
{
    player_->SetCurrentLevel(1);
    SetLevelServiceLevel(1);
    // The step and level are written before this signal, so a handler that saves finds the new
    // values. The state change comes last because its handlers run inside the call and may read
    // them too.
    if (signalBus_) signalBus_->Fire(SignalSaveGame{});
    if (stateChangeController_) stateChangeController_->SetState(EGameState::InMenu);
}

} // namespace Brimrock::Flow

BRIM_TYPE(Brimrock::Flow::UiViewTutorialPresenter, "Brimrock.Flow",
          .Implements<Brimrock::Flow::IGameplayTutorial>()
          .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IPlayer>,
                std::shared_ptr<Brimrock::Data::TutorialSettings>, std::shared_ptr<Brimrock::Flow::IStateChangeController>,
                std::shared_ptr<Brimrock::Ui::UiViewsIngameMainPresenter>>()
          .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IPlayer>,
                std::shared_ptr<Brimrock::Data::TutorialSettings>, std::shared_ptr<Brimrock::Flow::IStateChangeController>>())
