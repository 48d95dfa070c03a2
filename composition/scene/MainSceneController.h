// The main scene's last-initialized object: the application-wide engine settings, the
// game's pause and resume on SignalGamePause, and the start of the state machine.
#pragma once

#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/types/Object.h"

#include <memory>

namespace Engine {
class SignalBus;
}

namespace Brimrock::Flow {

class IStateChangeController;
class UiSchemeInGame;

class MainSceneController final : public Engine::Object, public Engine::IInitializable, public Engine::IDisposable {
public:
    static constexpr int TargetFrameRate = 60;
    // After everything else of the scene has subscribed to its streams.
    static constexpr int ExecutionOrder = 1000;

    // Without the battle's scheme (a scene whose UI canvas is missing) a pause shows no popup.
    MainSceneController(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IStateChangeController> stateChangeController,
                        std::shared_ptr<UiSchemeInGame> uiSchemeInGame = nullptr);

    // 60 frames a second, the engine log as the framework's switch, multi-touch off, the
    // pause signal followed, then LoadingCore.
    void Initialize() override;
    void Dispose() override { disposable_.Dispose(); }

    // Blocks the player's input, shows the pause popup, stops the game's time and every
    // running tween (also while no battle runs).
    void Pause();
    // Time runs again at the developer menu's time scale (not the one before the pause),
    // the tweens go on and the player's input is taken again. The pause popup hides itself.
    void Resume();

private:
    std::shared_ptr<Engine::SignalBus> signalBus_;
    std::shared_ptr<IStateChangeController> stateChangeController_;
    std::shared_ptr<UiSchemeInGame> uiSchemeInGame_;
    Engine::CompositeDisposable disposable_;
};

} // namespace Brimrock::Flow
