// The tutorial's owner: the ordered list of steps built from TutorialSettings (the gameplay
// run inside the first battle, then the meta run in the menu), the saved step index that
// says which step runs, the check of the saved progress at boot, the hooks the battle
// calls (the first room, the revive after a defeat) and the developer menu's two skips.
//
// Step kinds come from a table keyed by the info's internalId: "Initial" is built in; the
// other kinds register themselves with RegisterStepKind. An id the table lacks makes no
// step. The run checks count the settings' infos, not the steps made. Main thread only.
#pragma once

#include "composition/tutorial/TutorialStep.h"
#include "composition/tutorial/UiViewTutorial.h"
#include "engine/rx/Disposables.h"
#include "game/flow/IGameplayTutorial.h"
#include "ui/core/UiPresenter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class SignalBus;
}
namespace Brimrock::Data {
class TutorialSettings;
}
namespace Pellik {
class UiSchemeBuilder;
}
namespace Brimrock::Ui {
class UiViewsIngameMainPresenter;
class UiViewsIngameCardSelectPresenter;
class UiViewInGamePausePresenter;
class UiViewsIngameResultWinPresenter;
class UiViewsMainMenuLocationsPresenter;
class UiViewsChestInfoPresenter;
class UiViewsMainMenuButtonsBarPresenter;
class UiViewsMainMenuCardsPresenter;
class UiViewsChestRewardPresenter;
class UiViewPopupCardInfoPresenter;
} // namespace Brimrock::Ui

namespace Brimrock::Flow {

class ICardsDataService;
class IPlayer;
class IStateChangeController;

class UiViewTutorialPresenter final : public Pellik::UiPresenter<UiViewTutorial>, public IGameplayTutorial {
public:
    // Written by the full skip: always past the list.
    static constexpr int SkippedStep = 999;
    static constexpr const char* NoStepsWarning = "[UiViewTutorialPresenter] TutorialSettings makes no step";
    static constexpr const char* BadStepInfoError = "[UiViewTutorialPresenter] Step info not usable: ";
    static constexpr const char* GameplayCompletedMessage = "Gameplay tutorial completed";

    // Builds one step of a kind; the presenter sets its index and info afterwards.
    using StepFactory = std::function<std::shared_ptr<ITutorialStep>(UiViewTutorialPresenter&)>;
    // Adds (or replaces) a kind. Kinds must be registered before the presenter is made.
    static void RegisterStepKind(const std::string& internalId, StepFactory factory);
    static void UnregisterStepKind(const std::string& internalId);

    UiViewTutorialPresenter(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                            std::shared_ptr<Data::TutorialSettings> tutorialSettings,
                            std::shared_ptr<IStateChangeController> stateChangeController,
                            std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter = nullptr);
    // The scene's: every screen the steps reach into.
    UiViewTutorialPresenter(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                            std::shared_ptr<Data::TutorialSettings> tutorialSettings,
                            std::shared_ptr<IStateChangeController> stateChangeController,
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
                            std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfoPresenter);
    ~UiViewTutorialPresenter() override;

    // Hides the view and follows the developer menu's two skip commands.
    void Initialize() override;
    void Dispose() override;

    // TutorialEnabled and the saved step inside the gameplay run.
    bool IsGameplayTutorialActive() const override;
    // TutorialEnabled and the saved step inside the meta run.
    bool IsMetaTutorialActive() const;
    // Once, after the saved game is loaded: a gameplay run starts over at its first step
    // on chapter 0, level 0; a meta step resumes; a player without tutorial on chapter 0,
    // level 0 moves to level 1.
    void CheckData();
    // The lost window's revive during the gameplay tutorial: the squad despawns and
    // spawns again, the time scale goes to 1, player input is allowed and the HUD shows.
    void Restore() override;
    // The first room of a level starts while the squad grows by hero cards: outside the
    // gameplay run false, changing nothing (the caller offers the hero cards); inside it
    // the HUD shows, the way home is held back, step 0 completes and the answer is true.
    bool TryStartMoveJoystickTutorial();

    // Appends a step (the kinds' factories are called through the table).
    void AddStep(std::shared_ptr<ITutorialStep> step) { tutorialSteps_.push_back(std::move(step)); }
    // Handed over by the in-game scheme, whose screens the tutorial unlocks.
    void SetUiSchemeInGame(Pellik::UiSchemeBuilder* scheme) { uiSchemeInGame_ = scheme; }

    int GameplaySteps() const { return gameplaySteps_; }
    int StepCount() const { return stepCount_; }
    const std::vector<std::shared_ptr<ITutorialStep>>& Steps() const { return tutorialSteps_; }
    ITutorialStep* CurrentStep() const { return currentStep_; }

    // What the kinds are handed.
    const std::shared_ptr<Ui::UiViewsIngameMainPresenter>& IngameMainPresenter() const { return ingameMainPresenter_; }
    const std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter>& IngameCardSelectPresenter() const
    {
        return ingameCardSelectPresenter_;
    }
    const std::shared_ptr<Ui::UiViewInGamePausePresenter>& InGamePausePresenter() const { return inGamePausePresenter_; }
    const std::shared_ptr<Ui::UiViewsIngameResultWinPresenter>& ResultWinPresenter() const { return resultWinPresenter_; }
    const std::shared_ptr<ICardsDataService>& CardsDataService() const { return cardsDataService_; }
    const std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter>& LocationsPresenter() const { return locationsPresenter_; }
    const std::shared_ptr<Ui::UiViewsChestInfoPresenter>& ChestInfoPresenter() const { return chestInfoPresenter_; }
    const std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter>& MenuButtonsBarPresenter() const
    {
        return menuButtonsBarPresenter_;
    }
    const std::shared_ptr<Ui::UiViewsMainMenuCardsPresenter>& CardsPresenter() const { return cardsPresenter_; }
    const std::shared_ptr<Ui::UiViewsChestRewardPresenter>& ChestRewardPresenter() const { return chestRewardPresenter_; }
    const std::shared_ptr<Ui::UiViewPopupCardInfoPresenter>& CardInfoPresenter() const { return cardInfoPresenter_; }

private:
    void CreateSteps();
    void CreateStep(const Data::TutorialStepInfo& info);
    void SetTutorialStep(int value);
    void ActivateCurrentStep();
    void StepCompleted(int index);
    void RestrictExitToMenu(bool value);
    // The developer skips: the first `count` steps end and put back what they changed;
    // the view stops and hides.
    void SkipSteps(int count);
    void SkipGameplayTutorial();
    void SkipTutorial();
    void ToMenuAndFirstLevel();

    std::shared_ptr<Engine::SignalBus> signalBus_;
    std::shared_ptr<IPlayer> player_;
    std::shared_ptr<Data::TutorialSettings> tutorialSettings_;
    std::shared_ptr<IStateChangeController> stateChangeController_;
    std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter_;
    std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter_;
    std::shared_ptr<Ui::UiViewInGamePausePresenter> inGamePausePresenter_;
    std::shared_ptr<Ui::UiViewsIngameResultWinPresenter> resultWinPresenter_;
    std::shared_ptr<ICardsDataService> cardsDataService_;
    std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> locationsPresenter_;
    std::shared_ptr<Ui::UiViewsChestInfoPresenter> chestInfoPresenter_;
    std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> menuButtonsBarPresenter_;
    std::shared_ptr<Ui::UiViewsMainMenuCardsPresenter> cardsPresenter_;
    std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter_;
    std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfoPresenter_;
    Pellik::UiSchemeBuilder* uiSchemeInGame_ = nullptr;

    std::vector<std::shared_ptr<ITutorialStep>> tutorialSteps_;
    // Steps whose info their kind cannot use: they complete as soon as they are activated.
    std::vector<bool> unusable_;
    ITutorialStep* currentStep_ = nullptr;
    int gameplaySteps_ = 0;
    int stepCount_ = 0;
};

} // namespace Brimrock::Flow
