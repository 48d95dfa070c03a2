/*
 * Sets up the engine for the main scene, then turns the pause signal into calls of Pause and
 * Resume. Initialize subscribes first and starts the state machine last. Both subscriptions live
 * in disposable_ until Dispose, and time scale and tweens are changed for the whole application,
 * not for one screen.
 */
#include "composition/scene/MainSceneController.h"

#include "composition/scene/UiSchemeInGame.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/di/SignalBus.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/Tweens.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/GameSignals.h"
#include "game/flow/StateChangeController.h"
#include "game/services/dev/IUaService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/ingame/UiViewInGamePause.h"

namespace Brimrock::Flow {

MainSceneController::MainSceneController(std::shared_ptr<Engine::SignalBus> signalBus,
                                         std::shared_ptr<IStateChangeController> stateChangeController,
                                         std::shared_ptr<UiSchemeInGame> uiSchemeInGame)
    : signalBus_(std::move(signalBus)),
      stateChangeController_(std::move(stateChangeController)),
      uiSchemeInGame_(std::move(uiSchemeInGame))
{
    // Both are used later without a test, unlike the battle's scheme.
    if (!signalBus_) throw Engine::ArgumentNullException("signalBus");
    if (!stateChangeController_) throw Engine::ArgumentNullException("stateChangeController");
}

void MainSceneController::Initialize()
{
    Engine::Application::SetTargetFrameRate(TargetFrameRate);
    Engine::Debug::SetEnabled(Corvel::CustomDebug::Enable);
    Engine::Input::SetMultiTouchEnabled(false);
    // One stream is split by IsPause: true reaches Pause, false reaches Resume.
    auto pause = signalBus_->GetStream<SignalGamePause>();
    Engine::AddTo(pause->Where([](const SignalGamePause& s) { return s.IsPause; })->Subscribe([this] { Pause(); }),
                  disposable_);
    Engine::AddTo(pause->Where([](const SignalGamePause& s) { return !s.IsPause; })->Subscribe([this] { Resume(); }),
                  disposable_);
    // Kept last: entering LoadingCore may run the start-up within this call, and by then the
    // settings and the pause subscriptions must stand.
    stateChangeController_->SetState(EGameState::LoadingCore);
}

void MainSceneController::Pause()
{
    // Input is refused before the popup opens and time stops; Resume allows it again only after
    // time and tweens run.
    signalBus_->Fire(SignalAllowedPlayerInput(false));
    if (uiSchemeInGame_) uiSchemeInGame_->ShowPresenter<Ui::UiViewInGamePausePresenter>(false);
    Engine::Time::SetTimeScale(0.0f);
    Engine::Tweens::PauseAll();
}

void MainSceneController::Resume()
{
    auto ua = Services::ServicesHub::Instance().UaService();
    // Without the developer service the scale is 1, the normal speed.
    Engine::Time::SetTimeScale(ua ? ua->UaDebug().TimeScale() : 1.0f);
    Engine::Tweens::PlayAll();
    signalBus_->Fire(SignalAllowedPlayerInput(true));
}

} // namespace Brimrock::Flow

// The two-argument form is registered separately for a scene that has no battle scheme to give.
BRIM_TYPE(Brimrock::Flow::MainSceneController, "Brimrock.Flow",
          .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IStateChangeController>,
                std::shared_ptr<Brimrock::Flow::UiSchemeInGame>>()
              .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IStateChangeController>>())
