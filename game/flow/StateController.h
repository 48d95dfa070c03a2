// The base of the per-state controllers: each reacts only to its own state's enter and
// exit notices. Subclasses fix their state in the constructor and override Init (once,
// when the container initializes them), OnEnter and OnExit.
#pragma once

#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/types/Object.h"
#include "game/flow/EGameState.h"

#include <memory>

namespace Brimrock::Flow {

class IStateChangeController;

// Marker of the per-state controllers.
class IStateController {
public:
    virtual ~IStateController() = default;
};

class StateController : public Engine::Object,
                        public IStateController,
                        public Engine::IInitializable,
                        public Engine::IDisposable {
public:
    // Subscribes to the two notices filtered to the target state, then calls Init().
    void Initialize() override;
    void Dispose() override { Disposable.Dispose(); }

    EGameState TargetState() const { return targetState_; }

protected:
    StateController(EGameState targetState, std::shared_ptr<IStateChangeController> stateChangeController);

    virtual void Init() {}
    virtual void OnEnter() {}
    virtual void OnExit() {}

    IStateChangeController& StateChange() const { return *stateChangeController_; }

    // The subclass's subscriptions too; released by Dispose().
    Engine::CompositeDisposable Disposable;

private:
    EGameState targetState_;
    std::shared_ptr<IStateChangeController> stateChangeController_;
};

} // namespace Brimrock::Flow
