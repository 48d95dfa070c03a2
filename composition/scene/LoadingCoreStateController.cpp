/*
 * Runs start-up as a chain of callbacks: entering the state starts the services, their completion
 * asks for the saved game, and the load's answer leads to InitializedDone, which picks the next
 * state. Each link may be called back at once or later, so no step relies on the one before having
 * returned. The optional presenters and scene objects are tested before use, which lets the chain
 * reach its end without them.
 */
#include "composition/scene/LoadingCoreStateController.h"

#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/core/Objects.h"
#include "engine/tween/Tweens.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/GameDataController.h"
#include "game/flow/StateChangeController.h"
#include "game/services/pool/SceneObjectPool.h"
#include "modules/audio/SoundManager.h"
#include "ui/menu/UiViewLoadingStart.h"

namespace Brimrock::Flow {

// The two scene objects are kept as handles made from the raw pointers and looked up with Get()
// where they are used, so either may be missing by then.
LoadingCoreStateController::LoadingCoreStateController(
    std::shared_ptr<Engine::Transform> poolRoot, std::shared_ptr<Engine::GameObject> soundManagerTemplate,
    std::shared_ptr<IStateChangeController> stateChangeController, std::shared_ptr<IGameDataController> gameDataController,
    std::shared_ptr<UiViewLoadingStartPresenter> loadingStartPresenter, std::shared_ptr<UiViewTutorialPresenter> tutorialPresenter)
    : StateController(TargetStateValue, std::move(stateChangeController)),
      poolRoot_(poolRoot.get()),
      soundManagerTemplate_(soundManagerTemplate.get()),
      gameDataController_(std::move(gameDataController)),
      loadingStartPresenter_(std::move(loadingStartPresenter)),
      tutorialPresenter_(std::move(tutorialPresenter))
{
    // The one member here that is used without a test, in OnServicesInitialized, so a null is
    // refused at construction.
    if (!gameDataController_) throw Engine::ArgumentNullException("gameDataController");
}

void LoadingCoreStateController::OnEnter()
{
    // Shown before the services start: if they finish inside StartInitialization, InitializedDone
    // hides the screen during this very call.
    if (loadingStartPresenter_) loadingStartPresenter_->Show();
    if (Engine::Transform* root = poolRoot_.Get()) Services::SceneObjectPool::InitWithParent(root->GetGameObject());
    initialization_ = std::make_shared<ServicesInitialization>();
    // Connected before the start, or reports of services that finish at once would be lost.
    // Forwarding to the controller's own signal keeps its listeners connected when a new entry
    // replaces initialization_.
    initialization_->OnServiceReported().Connect([this](const ServiceReport& report) { onServiceReported_.Emit(report); });
    initialization_->StartInitialization([this] { OnServicesInitialized(); });
}

void LoadingCoreStateController::OnServicesInitialized()
{
    gameDataController_->LoadLocalData([this](bool result) { OnLoadLocalData(result); });
}

void LoadingCoreStateController::OnLoadLocalData(bool result)
{
    // A failed load is logged but does not stop the start-up; both results go on to
    // InitializedDone.
    Corvel::CustomDebug::Log(std::string("[LoadingCoreStateController] OnLoadLocalData result = ") +
                             (result ? "True" : "False"));
    InitializedDone();
}

void LoadingCoreStateController::InitializedDone()
{
    if (loadingStartPresenter_) loadingStartPresenter_->Hide();
    Engine::Tweens::SetTweensCapacity(TweensCapacity, SequencesCapacity);
    // The start-up queue's manager is the one when the queue made it: a second copy would
    // only be a second singleton.
    if (Modules::Audio::SoundManager::HasFoundInstance())
        soundManager_ = Modules::Audio::SoundManager::Instance()->GetGameObject();
    else if (Engine::GameObject* soundTemplate = soundManagerTemplate_.Get())
        soundManager_ = Engine::Instantiate(soundTemplate);
    // Called before IsGameplayTutorialActive, so that the choice of state below follows the check.
    if (tutorialPresenter_) tutorialPresenter_->CheckData();
    const bool gameplayTutorial = tutorialPresenter_ && tutorialPresenter_->IsGameplayTutorialActive();
    // Last, because the change of state may leave this one at once. Without a tutorial presenter
    // the flag is false and the menu opens.
    StateChange().SetState(gameplayTutorial ? EGameState::InGame : EGameState::InMenu);
}

} // namespace Brimrock::Flow

// Default arguments are not part of a constructor's type, so the form without the two presenters
// is registered on its own.
BRIM_TYPE(Brimrock::Flow::LoadingCoreStateController, "Brimrock.Flow",
          .Base<Brimrock::Flow::StateController>()
              .Ctor<std::shared_ptr<Engine::Transform>, std::shared_ptr<Engine::GameObject>,
                    std::shared_ptr<Brimrock::Flow::IStateChangeController>, std::shared_ptr<Brimrock::Flow::IGameDataController>,
                    std::shared_ptr<Brimrock::Flow::UiViewLoadingStartPresenter>,
                    std::shared_ptr<Brimrock::Flow::UiViewTutorialPresenter>>()
              .Ctor<std::shared_ptr<Engine::Transform>, std::shared_ptr<Engine::GameObject>,
                    std::shared_ptr<Brimrock::Flow::IStateChangeController>, std::shared_ptr<Brimrock::Flow::IGameDataController>>())
