// The tutorial's owner: which run of the tutorial the saved step index stands in (the
// gameplay run inside the first battle, then the meta run in the menu), the check of the
// saved progress at boot, and the developer menu's two skip commands.
//
// Least version: the steps, the tutorial view and the hooks into the battle and the
// screens arrive with the tutorial's own work; until then the runs are counted from the
// settings' step lists and no step is built or activated.
#pragma once

#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/types/Object.h"
#include "game/flow/IGameplayTutorial.h"

#include <memory>

namespace Engine {
class SignalBus;
}
namespace Brimrock::Data {
class TutorialSettings;
}
namespace Brimrock::Ui {
class UiViewsIngameMainPresenter;
}

namespace Brimrock::Flow {

class IPlayer;
class IStateChangeController;

class UiViewTutorialPresenter final : public Engine::Object,
                                      public Engine::IInitializable,
                                      public Engine::IDisposable,
                                      public IGameplayTutorial {
public:
    // Written by the full skip: always past the list.
    static constexpr int SkippedStep = 999;

    UiViewTutorialPresenter(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                            std::shared_ptr<Data::TutorialSettings> tutorialSettings,
                            std::shared_ptr<IStateChangeController> stateChangeController,
                            std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter = nullptr);

    // Follows the developer menu's two skip commands.
    void Initialize() override;
    void Dispose() override { disposables_.Dispose(); }

    // TutorialEnabled and the saved step inside the gameplay run.
    bool IsGameplayTutorialActive() const override;
    // TutorialEnabled and the saved step inside the meta run.
    bool IsMetaTutorialActive() const;
    // Once, after the saved game is loaded: a gameplay run starts over at its first step
    // on chapter 0, level 0; a player without tutorial on chapter 0, level 0 moves to level 1.
    void CheckData();
    // The lost window's revive during the gameplay tutorial: the squad despawns and
    // spawns again, the time scale goes to 1, player input is allowed and the HUD shows.
    void Restore() override;
    // The first room of a level starts while the squad grows by hero cards: outside the
    // gameplay run false, changing nothing (the caller offers the hero cards); inside it
    // the joystick step takes the room and the answer is true (no hero-card choice opens).
    bool TryStartMoveJoystickTutorial();

    int GameplaySteps() const { return gameplaySteps_; }
    int StepCount() const { return stepCount_; }

private:
    void SetTutorialStep(int value);
    void ActivateCurrentStep();
    void SkipGameplayTutorial();
    void SkipTutorial();
    void ToMenuAndFirstLevel();

    std::shared_ptr<Engine::SignalBus> signalBus_;
    std::shared_ptr<IPlayer> player_;
    std::shared_ptr<Data::TutorialSettings> tutorialSettings_;
    std::shared_ptr<IStateChangeController> stateChangeController_;
    std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter_;
    int gameplaySteps_ = 0;
    int stepCount_ = 0;
    Engine::CompositeDisposable disposables_;
};

} // namespace Brimrock::Flow
