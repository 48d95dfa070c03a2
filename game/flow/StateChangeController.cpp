/*
 * Keeps the current and previous state and announces each change through two subjects, exit first
 * and then enter.
 */
#include "game/flow/StateChangeController.h"

#include "engine/types/TypeRegistry.h"
#include "game/flow/ApplicationState.h"

namespace Brimrock::Flow {

StateChangeController::StateChangeController(std::shared_ptr<IApplicationState> applicationState)
    : applicationState_(std::move(applicationState)),
      onEnterState_(std::make_shared<Engine::Subject<EGameState>>()),
      onExitState_(std::make_shared<Engine::Subject<EGameState>>())
{
}

void StateChangeController::SetState(EGameState newState)
{
    previousState_ = state_;
    state_ = newState;
    // Copies: a handler may change the state again while the notice is delivered.
    const EGameState left = previousState_;
    const EGameState entered = state_;
    // Handlers run inside these calls. If an exit handler of A to B asks for C, the order is exit
    // A, exit B, enter C, enter B, with State() already C at the end.
    onExitState_->OnNext(left);
    onEnterState_->OnNext(entered);
}

} // namespace Brimrock::Flow

BRIM_INTERFACE(Brimrock::Flow::IStateChangeController, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::StateChangeController, "Brimrock.Flow",
          .Implements<Brimrock::Flow::IStateChangeController>().Ctor<std::shared_ptr<Brimrock::Flow::IApplicationState>>())
