/*
 * Turns the shared enter and exit notices into OnEnter and OnExit calls for one target state.
 */
#include "game/flow/StateController.h"

#include "engine/rx/AddTo.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "game/flow/StateChangeController.h"

namespace Brimrock::Flow {

StateController::StateController(EGameState targetState, std::shared_ptr<IStateChangeController> stateChangeController)
    : targetState_(targetState), stateChangeController_(std::move(stateChangeController))
{
    // StateChange() dereferences this pointer without a check, so null is refused here.
    if (!stateChangeController_) throw Engine::ArgumentNullException("stateChangeController");
}

void StateController::Initialize()
{
    const EGameState target = targetState_;
    // The filter holds its own copy of the target, but the handler captures a bare this, so
    // Dispose() has to run before the object goes.
    Engine::AddTo(stateChangeController_->OnEnterState()
                      ->Where([target](EGameState state) { return state == target; })
                      ->Subscribe([this] { OnEnter(); }),
                  Disposable);
    Engine::AddTo(stateChangeController_->OnExitState()
                      ->Where([target](EGameState state) { return state == target; })
                      ->Subscribe([this] { OnExit(); }),
                  Disposable);
    // Runs last, so a state change requested in Init() already reaches this controller's own
    // handlers.
    Init();
}

} // namespace Brimrock::Flow

BRIM_INTERFACE(Brimrock::Flow::IStateController, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::StateController, "Brimrock.Flow", .Implements<Brimrock::Flow::IStateController>().NoDefaultCtor())
