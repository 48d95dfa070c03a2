// The first state of the main scene: under the loading screen the scene-object pool is
// prepared and the makers' modules are started (ServicesInitialization), then the saved
// game is loaded; the loading screen goes away and the machine moves on to the menu, or
// straight into the first battle while the gameplay tutorial runs.
//
// All of it may happen inside the enter notice (every queued service finished at once)
// or later, when the last queued service reports. A queue that stops on an error leaves
// the state at LoadingCore (the regional gate stops the start-up this way).
//
// Without the loading screen and the tutorial (a scene whose UI canvas is missing, which
// its UI installer reports) loading still runs to the menu.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Signal.h"
#include "engine/core/Transform.h"
#include "game/flow/ServicesInitialization.h"
#include "game/flow/StateController.h"

#include <memory>

namespace Brimrock::Flow {

class IGameDataController;
class UiViewLoadingStartPresenter;
class UiViewTutorialPresenter;

class LoadingCoreStateController final : public StateController {
public:
    static constexpr EGameState TargetStateValue = EGameState::LoadingCore;
    static constexpr int TweensCapacity = 1500;
    static constexpr int SequencesCapacity = 1500;

    LoadingCoreStateController(std::shared_ptr<Engine::Transform> poolRoot, std::shared_ptr<Engine::GameObject> soundManagerTemplate,
                               std::shared_ptr<IStateChangeController> stateChangeController,
                               std::shared_ptr<IGameDataController> gameDataController,
                               std::shared_ptr<UiViewLoadingStartPresenter> loadingStartPresenter = nullptr,
                               std::shared_ptr<UiViewTutorialPresenter> tutorialPresenter = nullptr);

    // The start of the modules under way or done; none before the first entry.
    const std::shared_ptr<ServicesInitialization>& Initialization() const { return initialization_; }
    // Each queued service as it finishes, across entries.
    Engine::Signal<const ServiceReport&>& OnServiceReported() { return onServiceReported_; }
    // The sound manager's object once loading is done: the start-up queue's, else the one
    // made from the template then.
    Engine::GameObject* SoundManager() const { return soundManager_.Get(); }

    void OnServicesInitialized();
    void OnLoadLocalData(bool result);
    void InitializedDone();

protected:
    void OnEnter() override;

private:
    Engine::Handle<Engine::Transform> poolRoot_;
    Engine::Handle<Engine::GameObject> soundManagerTemplate_;
    std::shared_ptr<IGameDataController> gameDataController_;
    std::shared_ptr<UiViewLoadingStartPresenter> loadingStartPresenter_;
    std::shared_ptr<UiViewTutorialPresenter> tutorialPresenter_;
    std::shared_ptr<ServicesInitialization> initialization_;
    Engine::Signal<const ServiceReport&> onServiceReported_;
    Engine::Handle<Engine::GameObject> soundManager_;
};

} // namespace Brimrock::Flow
